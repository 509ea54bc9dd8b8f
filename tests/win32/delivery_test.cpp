// Delivery on Windows' own file system, through the real shell, with each failure
// provoked as a user meets it.
#include "tests/win32/support.h"

#include "tests/support/delivery.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using wintest::HeldFile;

namespace {

const fs::path kFolder = L"c:\\Tamblor";

std::vector<std::byte> Carried(const TDocumentEntry& entry)
{
    return ReadFile(CarriedDocumentPath(entry.fileName));
}

std::string Launch(const TDocumentEntry& entry)
{
    return std::to_string(SW_RESTORE) + ' ' + DocumentCatalog::PathOf(entry);
}

// Written as a user's edit, all with one modification time, so that the names under
// which the edits are kept are bound to collide.
void Edit(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(text.size()));
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    const SYSTEMTIME moment{2024, 3, 0, 14, 9, 26, 53, 0};
    FILETIME time{};
    SystemTimeToFileTime(&moment, &time);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

std::vector<std::string> FolderContents()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kFolder)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::ranges::sort(names);
    return names;
}

void ClearAttributes(const fs::path& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A read-only file in it would keep the folder from being removed. A folder that is a
// file system of its own stays, emptied.
void RemoveFolder()
{
    if (fs::is_directory(kFolder))
        for (const fs::directory_entry& entry : fs::directory_iterator(kFolder)) {
            ClearAttributes(entry.path());
            fs::remove_all(entry.path());
        }
    std::error_code ignored;
    fs::remove(kFolder, ignored);
}

class Delivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveFolder();
        wintest::ForgetLaunches();
    }
};

TEST_F(Delivery, WritesEveryDocumentAndAsksTheShellToOpenItRestored)
{
    std::vector<std::string> expectedLaunches;
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        ASSERT_EQ(DeliveryError(entry), std::nullopt) << entry.fileName;
        EXPECT_EQ(ReadFile(PathOf(entry)), Carried(entry)) << entry.fileName;
        expectedLaunches.push_back(Launch(entry));
    }
    EXPECT_EQ(FolderContents().size(), 18u);
    std::ranges::sort(expectedLaunches);
    EXPECT_EQ(wintest::Launches(expectedLaunches.size()), expectedLaunches);
}

TEST_F(Delivery, ReplacesTheCopyAndKeepsEveryChangedOneUnderANameOfItsOwn)
{
    const TDocumentEntry& order = Entry("Button28");
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Приказ.doc"});

    const std::string firstEdit(order.size + 4096, 'x');
    Edit(PathOf(order), firstEdit);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(fs::file_size(PathOf(order)), order.size);
    Edit(PathOf(order), "second edit");
    ASSERT_EQ(DeliveryError(order), std::nullopt);

    EXPECT_EQ(ReadFile(PathOf(order)), Carried(order));
    std::vector<std::string> kept;
    for (const std::string& name : FolderContents())
        if (name != "Приказ.doc") {
            EXPECT_TRUE(name.starts_with("Приказ (прежняя копия от 2024-03-14 ")) << name;
            kept.push_back(ReadText(kFolder / Utf8Path(name)));
        }
    std::ranges::sort(kept);
    EXPECT_EQ(kept, (std::vector<std::string>{"second edit", firstEdit}));
}

TEST_F(Delivery, MakesTheFolderAgainWhenItWasDeleted)
{
    EnsureDocumentFolder();
    ASSERT_TRUE(fs::is_directory(kFolder));
    EnsureDocumentFolder();
    fs::remove_all(kFolder);
    ASSERT_EQ(DeliveryError(Entry("Button29")), std::nullopt);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Таблицы.xls"});
}

// Each failure leaves the earlier copy as it was, no file of the delivery's own behind,
// and nothing opened.
TEST_F(Delivery, ReportsAFileThatCannotBeReplacedAndLeavesTheEarlierCopy)
{
    const TDocumentEntry& order = Entry("Button28");
    struct Case {
        const char* situation;
        std::function<std::shared_ptr<void>()> provoke; // what it returns lasts the delivery
    };
    const Case cases[] = {
        {"read-only",
         [&] {
             SetFileAttributesW(PathOf(order).c_str(), FILE_ATTRIBUTE_READONLY);
             return nullptr;
         }},
        {"held open by another program",
         [&] {
             auto held = std::make_shared<HeldFile>(PathOf(order));
             EXPECT_TRUE(held->Held());
             return held;
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        EnsureDocumentFolder();
        Edit(PathOf(order), "the earlier copy");
        {
            const auto provoked = c.provoke();
            EXPECT_EQ(DeliveryError(order), "Cannot create file c:\\Tamblor\\Приказ.doc")
                << c.situation;
        }
        ClearAttributes(PathOf(order));
        EXPECT_EQ(FolderContents(), std::vector<std::string>{"Приказ.doc"}) << c.situation;
        EXPECT_EQ(ReadText(PathOf(order)), "the earlier copy") << c.situation;
    }
    ASSERT_EQ(DeliveryError(Entry("Button29")), std::nullopt);
    EXPECT_EQ(wintest::Launches(1), std::vector<std::string>{Launch(Entry("Button29"))});
}

TEST_F(Delivery, ReportsTheFullPathWhenAFileStandsWhereTheFolderShould)
{
    Edit(kFolder, "not a folder");
    EXPECT_EQ(DeliveryError(Entry("Button28")), "Cannot create file c:\\Tamblor\\Приказ.doc");
    EXPECT_EQ(ReadText(kFolder), "not a folder");
    fs::remove(kFolder);
}

// Run on its own, under a file-size limit set from outside: a program under Wine has no
// way to set one on itself.
TEST_F(Delivery, UnderAFileSizeLimitReportsAShortWriteAndKeepsTheEarlierCopy)
{
    const TDocumentEntry& largest = Entry("Button6");
    EnsureDocumentFolder();
    Edit(PathOf(largest), "the earlier copy");
    EXPECT_EQ(DeliveryError(largest), "Stream write error");
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"МСФО для МСБ.doc"});
    EXPECT_EQ(ReadText(PathOf(largest)), "the earlier copy");
}

// Refused, and left as it is together with what it leads to.
TEST_F(Delivery, RefusesAFolderOrALinkAtTheDocumentsPath)
{
    const fs::path path = PathOf(Entry("Button28"));
    const fs::path outside = L"c:\\outside.txt";
    struct Case {
        const char* what;
        std::function<bool()> make; // false where this system cannot make it
    };
    const Case cases[] = {
        {"a folder", [&] { return fs::create_directories(path / L"inside"); }},
        {"a symbolic link to a file outside the folder",
         [&] {
             return CreateSymbolicLinkW(path.c_str(), outside.c_str(), 0) && fs::is_symlink(path);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        EnsureDocumentFolder();
        Edit(outside, "the user's own file");
        if (!c.make()) {
            std::printf("not tried, this system cannot make it: %s\n", c.what);
            continue;
        }
        const auto contents = FolderContents();
        const fs::file_type type = fs::symlink_status(path).type();
        EXPECT_EQ(DeliveryError(Entry("Button28")), "Cannot create file c:\\Tamblor\\Приказ.doc")
            << c.what;
        EXPECT_EQ(FolderContents(), contents) << c.what;
        EXPECT_EQ(fs::symlink_status(path).type(), type) << c.what;
        EXPECT_EQ(ReadText(outside), "the user's own file") << c.what;
    }
    fs::remove(outside);
}

// From the check to the replacement nothing else can write the file or save over it, so
// the file compared is the one replaced.
TEST_F(Delivery, HoldsTheFileFromTheCheckToTheReplacement)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    Edit(PathOf(order), "the user's copy");
    const auto carried = Carried(order);
    platform::FileReplacement file(DocumentCatalog::PlaceOf(order));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write(carried));

    const HANDLE writer =
        CreateFileW(PathOf(order).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    const fs::path saving = kFolder / L"saving.tmp";
    Edit(saving, "saved meanwhile");
    EXPECT_FALSE(MoveFileExW(saving.c_str(), PathOf(order).c_str(), MOVEFILE_REPLACE_EXISTING));

    ASSERT_TRUE(file.Commit());
    const std::string_view earlier = "the user's copy";
    ASSERT_NE(file.Replaced(), nullptr);
    EXPECT_TRUE(file.Replaced()->HoldsOnlyPartOf(std::as_bytes(std::span(earlier))));
    EXPECT_EQ(ReadFile(PathOf(order)), carried);
    EXPECT_EQ(ReadText(saving), "saved meanwhile");
}

// What a delivery that was cut short left beside the document is judged by what it
// holds: the document or the start of it goes; anything else is the user's, such as the
// copy moved aside just before the process died, and is kept in sight as an earlier
// copy. A delivery still running, and anything not named as ours, keeps its own.
TEST_F(Delivery, SettlesWhatACutShortDeliveryLeftByWhatItHolds)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    const auto document = Carried(order);
    const std::string carried(reinterpret_cast<const char*>(document.data()), document.size());
    const std::string running = TemporaryName("Приказ.doc", 0, "d4E5f6");
    const std::pair<std::string, std::string> files[] = {
        {TemporaryName("Приказ.doc", 10, "a1B2c3"), carried},
        {TemporaryName("Приказ.doc", 10, "b1B2c3"), carried.substr(0, 1000)},
        {TemporaryName("Приказ.doc", 10, "c1B2c3"), ""},
        {TemporaryName("Приказ.doc", 60, "notes1"), "the user's edit"},
        {running, carried.substr(0, 10)},
        {".Приказ.doc.tamblor-old", "left"},
        {"Приказ.doc.backup", "left"},
    };
    for (const auto& [name, text] : files)
        Edit(kFolder / Utf8Path(name), text);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    std::vector<std::string> expected{running, ".Приказ.doc.tamblor-old", "Приказ.doc",
                                      "Приказ.doc.backup"};
    std::ranges::sort(expected);
    std::vector<std::string> found;
    for (const std::string& name : FolderContents())
        if (name.starts_with("Приказ (прежняя копия от "))
            EXPECT_EQ(ReadText(kFolder / Utf8Path(name)), "the user's edit");
        else
            found.push_back(name);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(FolderContents().size(), expected.size() + 1);
}

// Run on its own, with the folder on a disk that has room for one file more than the
// user's copy: the new copy fits, a copy of the user's would not.
TEST_F(Delivery, OnAFullDiskStillKeepsTheChangedCopyUnderItsName)
{
    const TDocumentEntry& order = Entry("Button28");
    Edit(PathOf(order), "changed by the user");
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(ReadFile(PathOf(order)), Carried(order));
    const auto contents = FolderContents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(ReadText(kFolder / Utf8Path(contents[0])), "changed by the user");
}

TEST_F(Delivery, WritesNothingForADocumentTheExecutableDoesNotCarry)
{
    const TDocumentEntry missing{"Button99", "DOC19", "Нет такого.doc",
                                 TDocumentFormat::dfWordBinary, 1};
    EXPECT_EQ(DeliveryError(missing), "Resource DOC19 not found");
    EXPECT_TRUE(FolderContents().empty());
}

} // namespace
