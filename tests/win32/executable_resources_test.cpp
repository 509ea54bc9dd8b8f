// The program's resources, read through Windows' own resource calls from the
// executable as it is built.
#include "documents/catalog.h"
#include "platform/win32/wide_text.h"
#include "tests/support/read_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the resources of the built executable without ever running it. The suite maps the file
// once as plain data and shares that handle among its tests, which look resources up by name and
// type or enumerate them. Version information is read separately from the file's path, and the
// last test also parses the raw file header. What is found is compared with the document catalog,
// the source tree and values fixed in the tests. Views into the mapping hold only until the
// suite's teardown frees it.
class ExecutableResources : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Mapped as a data file, the executable runs no code and loads none of the libraries it
        // imports. The absolute path keeps the loader from looking a relative one up along its
        // search path.
        module_ = LoadLibraryExW(fs::absolute(Utf8Path(TAMBLOR_EXECUTABLE)).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
        // With a null handle FindResourceW would search the test program's own executable.
        ASSERT_NE(module_, nullptr);
    }
    static void TearDownTestSuite() { FreeLibrary(module_); }

    // Returns a view into the mapped executable, not a copy, so there is nothing to free. A
    // resource that isn't found gives an empty view, which then fails the caller's comparison or
    // size check.
    static std::string_view Bytes(const wchar_t* name, const wchar_t* type)
    {
        const HRSRC found = FindResourceW(module_, name, type);
        if (found == nullptr)
            return {};
        return {static_cast<const char*>(LockResource(LoadResource(module_, found))),
                SizeofResource(module_, found)};
    }

    // An empty result stands for failure, so callers assert on it before querying; an executable
    // with no version information ends there too.
    static std::vector<char> VersionInfo()
    {
        const std::wstring executable = fs::absolute(Utf8Path(TAMBLOR_EXECUTABLE)).wstring();
        std::vector<char> version(GetFileVersionInfoSizeW(executable.c_str(), nullptr));
        if (!GetFileVersionInfoW(executable.c_str(), 0, DWORD(version.size()), version.data()))
            version.clear();
        return version;
    }

    // A value of the version information's one string table, Russian in UTF-16.
    static std::wstring VersionString(const std::vector<char>& version, const wchar_t* name)
    {
        // VerQueryValueW points this into the version buffer; returning it as a wstring copies the
        // text up to its terminating zero.
        wchar_t* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(version.data(),
                            (std::wstring(L"\\StringFileInfo\\041904B0\\") + name).c_str(),
                            reinterpret_cast<void**>(&value), &length))
            return L"<missing>";
        return value;
    }

    static inline HMODULE module_ = nullptr;
};

// The length is passed along, so zero bytes inside a document survive and the result can be
// compared with a resource byte for byte.
std::string ReadText(const fs::path& path)
{
    const auto bytes = ReadFile(path);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The last parameter carries the address of the caller's vector. A name may be a small integer in
// place of a pointer, and reading it as text would crash: 5 is recorded as "#5". Returning TRUE
// keeps the enumeration going.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names)
{
    reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(
        IS_INTRESOURCE(name) ? L"#" + std::to_wstring(ULONG_PTR(name)) : name);
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages)
{
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

TEST_F(ExecutableResources, CarryExactlyTheDocumentsByteForByteUnderTypeFile)
{
    std::vector<std::wstring> names;
    EnumResourceNamesW(module_, L"FILE", CollectName, LONG_PTR(&names));
    std::vector<std::wstring> expected;
    // Widens character by character, which is right only while resource names are ASCII.
    for (const TDocumentEntry& entry : DocumentCatalog::All())
        expected.emplace_back(entry.resourceName.begin(), entry.resourceName.end());
    // Sorting makes the order of enumeration irrelevant, while a missing, extra or repeated name
    // still shows.
    std::ranges::sort(names);
    std::ranges::sort(expected);
    EXPECT_EQ(names, expected);

    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        const std::wstring name(entry.resourceName.begin(), entry.resourceName.end());
        const std::string_view bytes = Bytes(name.c_str(), L"FILE");
        EXPECT_EQ(bytes.size(), entry.size) << entry.resourceName;
        // Compared inside EXPECT_TRUE, so that a mismatch does not print two whole documents.
        EXPECT_TRUE(bytes == ReadText(CarriedDocumentPath(entry.fileName))) << entry.fileName;
        std::vector<WORD> languages;
        EnumResourceLanguagesW(module_, L"FILE", name.c_str(), CollectLanguage,
                               LONG_PTR(&languages));
        // Exactly one language, the neutral one: a second copy under another language would fail
        // here.
        EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)})
            << entry.resourceName;
    }
}

TEST_F(ExecutableResources, CarryTheIconOfOne32By32ImageIn16Colours)
{
#pragma pack(push, 2)
    // Packed to 2 bytes, an entry takes 4 + 4 + 4 + 2 = 14 bytes and follows the 6-byte head
    // directly. Default alignment would pad it to 16 and start it at offset 8, misreading the
    // fields.
    struct IconDirectoryEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
    struct IconDirectory {
        WORD reserved, type, count;
        IconDirectoryEntry entries[1];
    };
#pragma pack(pop)
    const std::string_view group = Bytes(L"MAINICON", RT_GROUP_ICON);
    ASSERT_GE(group.size(), sizeof(IconDirectory));
    const auto& directory = *reinterpret_cast<const IconDirectory*>(group.data());
    ASSERT_EQ(directory.count, 1);
    const IconDirectoryEntry& image = directory.entries[0];
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    // Either field may state the depth: 4 bits a pixel make 16 colours.
    EXPECT_TRUE(image.colours == 16 || image.bitCount == 4)
        << int(image.colours) << ' ' << image.bitCount;
}

// The form is the file of the source tree, as it is; the cover is the JPEG's pixels, a
// packed bitmap of its full size that the window shows without an image decoder.
TEST_F(ExecutableResources, CarryTheFormDescriptionTheCoverTheManifestAndTheVersion)
{
    const fs::path source = Utf8Path(TAMBLOR_SOURCE_DIR);
    EXPECT_TRUE(Bytes(L"TFORM1", RT_RCDATA) == ReadText(source / "forms" / "Form1.form"));
    const std::string_view cover = Bytes(L"COVER", RT_RCDATA);
    BITMAPINFOHEADER header{};
    ASSERT_GE(cover.size(), sizeof header);
    std::memcpy(&header, cover.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 264);
    // A bitmap stored from the top row down has a negative height, so both orders pass.
    EXPECT_EQ(std::abs(header.biHeight), 373);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    // A row of 264 × 3 = 792 bytes is already a multiple of 4 and needs no padding; 24-bit pixels
    // need no palette, so the rows directly follow the header.
    EXPECT_EQ(cover.size(), header.biSize + 264 * 3 * 373);

    const std::string manifest(Bytes(MAKEINTRESOURCEW(1), RT_MANIFEST));
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);

    const std::vector<char> version = VersionInfo();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(VersionString(version, L"OriginalFilename"), L"Tamblor.exe");
}

// The file's properties name the owner and the copyright as the package's copyright file
// does ("Copyright: 2026 Tamblor").
TEST_F(ExecutableResources, NameTheCompanyAndTheCopyrightOfThePackagesCopyrightFile)
{
    const std::string copyrightFile =
        ReadText(Utf8Path(TAMBLOR_SOURCE_DIR) / "resources" / "debian" / "copyright");
    std::smatch copyright;
    ASSERT_TRUE(std::regex_search(copyrightFile, copyright,
                                  std::regex("\nCopyright: (([0-9, -]+) ([^\n]+))\n")));
    const std::vector<char> version = VersionInfo();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(VersionString(version, L"CompanyName"), platform::Widen(copyright[3].str()));
    EXPECT_EQ(VersionString(version, L"LegalCopyright"),
              L"\u00a9 " + platform::Widen(copyright[1].str()) + L". All rights reserved.");
}

// Windows makes the process's activation context from the manifest and refuses to start
// a program whose own identity names another architecture than its machine type.
TEST_F(ExecutableResources, DeclareTheArchitectureAndTheVersionOfTheExecutableInTheManifest)
{
    const std::string manifest(Bytes(MAKEINTRESOURCEW(1), RT_MANIFEST));
    std::smatch identity;
    // Finds the first identity in the manifest; the check of the name below confirms that it is
    // the program's own and not that of a library it depends on.
    ASSERT_TRUE(std::regex_search(manifest, identity, std::regex("<assemblyIdentity([^>]*)>")));
    std::map<std::string, std::string> attributes;
    const std::string text = identity[1];
    const std::regex attribute("([A-Za-z]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), attribute);
         it != std::sregex_iterator(); ++it)
        attributes[(*it)[1]] = (*it)[2];
    // An attribute that is absent reads as an empty string, so the comparison fails without
    // throwing.
    EXPECT_EQ(attributes["name"], "Tamblor");

    const std::string executable = ReadText(Utf8Path(TAMBLOR_EXECUTABLE));
    IMAGE_DOS_HEADER dos{};
    ASSERT_GE(executable.size(), sizeof dos);
    std::memcpy(&dos, executable.data(), sizeof dos);
    IMAGE_FILE_HEADER file{};
    // e_lfanew is the offset of the 4-byte PE signature, and the file header comes right after it.
    // The size is checked before copying.
    ASSERT_GE(executable.size(), dos.e_lfanew + sizeof(DWORD) + sizeof file);
    std::memcpy(&file, executable.data() + dos.e_lfanew + sizeof(DWORD), sizeof file);
    const std::map<WORD, std::string> architectures{{IMAGE_FILE_MACHINE_I386, "x86"},
                                                    {IMAGE_FILE_MACHINE_AMD64, "amd64"}};
    // Must precede at(), which throws for a machine type not in the map.
    ASSERT_TRUE(architectures.contains(file.Machine)) << file.Machine;
    EXPECT_EQ(attributes["processorArchitecture"], architectures.at(file.Machine));

    const std::vector<char> version = VersionInfo();
    ASSERT_FALSE(version.empty());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two parts, the high word first: 0x00010002 gives "1.2".
    EXPECT_EQ(attributes["version"], std::to_string(HIWORD(fixed->dwFileVersionMS)) + '.' +
                                         std::to_string(LOWORD(fixed->dwFileVersionMS)) + '.' +
                                         std::to_string(HIWORD(fixed->dwFileVersionLS)) + '.' +
                                         std::to_string(LOWORD(fixed->dwFileVersionLS)));
}

} // namespace
