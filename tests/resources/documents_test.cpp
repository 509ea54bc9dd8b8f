/*
 * Tests the carried documents against their catalogue entries, and the two structure readers
 * against damaged copies. The document tests walk the whole catalogue, and those that parse a
 * structure pick the entries of their format and turn a reader's runtime_error into a failure
 * naming the document. The reader tests patch a copy in memory and expect a runtime_error, which
 * shows that the readers do notice such damage. The patches locate their targets by offsets, so
 * they depend on the layout of the chosen documents.
 */
#include "documents/catalog.h"
#include "tests/resources/compound_file.h"
#include "tests/resources/zip_package.h"
#include "tests/support/read_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>

namespace {

// Contains no zero byte, so the view's length covers all eight bytes.
constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kZipSignature = "PK";

// Widens char by char, which is right for ASCII only; stream names are UTF-16 and could not be
// compared with a narrow string.
std::u16string Ascii16(std::string_view text)
{
    return {text.begin(), text.end()};
}

bool BeginsWith(const std::vector<std::byte>& bytes, std::string_view signature)
{
    // The size test comes first so that memcmp never reads past a short file, which simply does
    // not match.
    return bytes.size() >= signature.size() &&
           std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

std::string_view StreamOf(TDocumentFormat format)
{
    // Every format but dfWordBinary gives "Workbook", so callers must leave out dfWordOpenXml
    // beforehand.
    return format == TDocumentFormat::dfWordBinary ? "WordDocument" : "Workbook";
}

// The catalogue's size of each entry is made from the committed file, so the two agree
// for every document, whatever its content.
TEST(CarriedDocuments, HaveTheCatalogueSizeAndTheSignatureOfTheirFormat)
{
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        const auto path = CarriedDocumentPath(entry.fileName);
        // Asserted, because file_size below would throw for a missing file.
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << entry.fileName;
        EXPECT_EQ(std::filesystem::file_size(path), entry.size) << entry.fileName;
        const bool package = entry.format == TDocumentFormat::dfWordOpenXml;
        EXPECT_TRUE(BeginsWith(ReadFile(path), package ? kZipSignature : kCompoundFileSignature))
            << entry.fileName;
    }
}

TEST(CarriedDocuments, CompoundFilesAreSoundAndHoldTheStreamOfTheirFormat)
{
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        if (entry.format == TDocumentFormat::dfWordOpenXml)
            continue;
        try {
            // The returned streams own their names, so they stay valid after the temporary file
            // contents are gone.
            const auto streams =
                ReadCompoundFileStreams(ReadFile(CarriedDocumentPath(entry.fileName)));
            const auto found =
                std::ranges::find(streams, Ascii16(StreamOf(entry.format)), &TCompoundStream::name);
            // Has to stop the test here, since found is dereferenced below.
            ASSERT_NE(found, streams.end())
                << entry.fileName << " has no " << StreamOf(entry.format);
            EXPECT_GT(found->size, 0u) << entry.fileName;
        } catch (const std::runtime_error& defect) {
            // Catching inside the loop ties the defect to its document and lets the remaining ones
            // be checked.
            ADD_FAILURE() << entry.fileName << ": " << defect.what();
        }
    }
}

TEST(CarriedDocuments, PackageIsSoundAndHoldsTheMainDocumentPart)
{
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        if (entry.format != TDocumentFormat::dfWordOpenXml)
            continue;
        try {
            const auto names = ReadZipEntryNames(ReadFile(CarriedDocumentPath(entry.fileName)));
            // Both parts are expected rather than asserted, so a package lacking both reports
            // both.
            EXPECT_NE(std::ranges::find(names, "word/document.xml"), names.end()) << entry.fileName;
            EXPECT_NE(std::ranges::find(names, "[Content_Types].xml"), names.end())
                << entry.fileName;
        } catch (const std::runtime_error& defect) {
            ADD_FAILURE() << entry.fileName << ": " << defect.what();
        }
    }
}

// Writes the lowest byte first: 0x0102 becomes 02 01 00 00. An offset past the end throws from
// at() instead of writing outside the copy.
void Put32(std::vector<std::byte>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = std::byte(value >> (8 * i));
}

std::uint32_t Get32(const std::vector<std::byte>& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::to_integer<std::uint32_t>(bytes.at(offset + i));
    return value;
}

// apply changes the copy in place and may also resize it.
struct TDamage {
    std::string_view name;
    std::function<void(std::vector<std::byte>&)> apply;
};

// The reader takes the document as it is and refuses every damaged copy of it.
template <typename Reader>
void ExpectEveryDamageRejected(const std::vector<std::byte>& original,
                               std::span<const TDamage> damages, Reader read)
{
    // Without this, a reader that refuses every file would pass the loop below.
    ASSERT_NO_THROW(read(original));
    for (const TDamage& damage : damages) {
        // A fresh copy for each damage, so that a rejection cannot come from an earlier one.
        auto file = original;
        damage.apply(file);
        EXPECT_THROW(read(file), std::runtime_error) << damage.name;
    }
}

// The readers would let a broken document through if they missed these; each is shown on a
// copy of a carried document.
TEST(CompoundFileReader, RejectsDamagedStructures)
{
    constexpr std::size_t kSector = 512;
    // Finds a sector's entry in the first FAT sector, whose number is at 0x4C. That sector's 128
    // entries describe sectors 0 to 127. The leading kSector skips the header.
    const auto fatEntry = [](const std::vector<std::byte>& file, std::uint32_t sector) {
        return kSector + std::size_t{Get32(file, 0x4C)} * kSector + 4 * sector;
    };
    // One is taken off for the header and one because numbering starts at 0: 5120 bytes give 10 -
    // 2 = 8.
    const auto lastSector = [](const std::vector<std::byte>& file) {
        return static_cast<std::uint32_t>(file.size() / kSector - 2);
    };
    // Offset 0x30 holds the directory's first sector and 0x3C the mini FAT's. Pointing the second
    // at the first makes the reader claim a sector the directory already has; a directory entry
    // linking to itself fails in the same check.
    const TDamage damages[] = {
        {"directory chain leaving the file",
         [&](auto& file) { Put32(file, fatEntry(file, Get32(file, 0x30)), lastSector(file) + 1); }},
        {"two chains sharing a sector", [&](auto& file) { Put32(file, 0x3C, Get32(file, 0x30)); }},
        {"chain looping on itself",
         [&](auto& file) { Put32(file, fatEntry(file, Get32(file, 0x30)), Get32(file, 0x30)); }},
        {"FAT sector not marked as one",
         [&](auto& file) { Put32(file, fatEntry(file, Get32(file, 0x4C)), 0xFFFFFFFF); }},
        {"sector added at the end, marked as used, in no chain",
         [&](auto& file) {
             // The file must grow first, so that lastSector then names the added sector.
             file.resize(file.size() + kSector);
             Put32(file, fatEntry(file, lastSector(file)), 0xFFFFFFFE);
         }},
        {"FAT count beyond the DIFAT",
         [](auto& file) { Put32(file, 0x2C, Get32(file, 0x2C) + 1); }},
        {"file cut inside a sector", [](auto& file) { file.resize(file.size() - 100); }},
    };
    ExpectEveryDamageRejected(ReadFile(CarriedDocumentPath("Приказ.doc")), damages,
                              [](const auto& file) { ReadCompoundFileStreams(file); });
}

TEST(ZipReader, RejectsDamagedStructures)
{
    // The end record is 22 bytes long when no archive comment follows it, so this holds only for
    // such a package. Its field at 16 is the central directory's offset.
    const auto endRecord = [](const std::vector<std::byte>& file) { return file.size() - 22; };
    const auto firstCentral = [&](const std::vector<std::byte>& file) {
        return std::size_t{Get32(file, endRecord(file) + 16)};
    };
    // The local patches assume that the first entry's header is at offset 0. Its name begins at
    // byte 30, where flipping 0x20 changes the case of an ASCII letter and so makes it differ from
    // the central directory's name.
    const TDamage damages[] = {
        {"end record missing", [&](auto& file) { Put32(file, endRecord(file), 0); }},
        {"central directory moved",
         [&](auto& file) { Put32(file, endRecord(file) + 16, firstCentral(file) + 1); }},
        {"local header missing", [](auto& file) { Put32(file, 0, 0); }},
        {"local name differing",
         [](auto& file) { file.at(30) = std::byte(std::to_integer<int>(file.at(30)) ^ 0x20); }},
        {"compressed size reaching into the next entry",
         [&](auto& file) {
             // The compressed size is stored at 20 in the central record and at 18 in the local
             // header. Both are raised, so that they still agree and only the overlap is left to
             // be noticed.
             const std::size_t central = firstCentral(file);
             Put32(file, central + 20, Get32(file, central + 20) + 1);
             Put32(file, 18, Get32(file, 18) + 1);
         }},
    };
    ExpectEveryDamageRejected(ReadFile(CarriedDocumentPath("Рабочий план счетов.docx")), damages,
                              [](const auto& file) { ReadZipEntryNames(file); });
}

} // namespace
