/*
 * Walks the records of a zip file held in memory and returns its entry names, stopping at the
 * first inconsistency through Defect, which does not return. The walk starts at the end record,
 * goes from there to the central directory, and compares each central entry with its local header
 * in ReadLocalEntry. The extents this yields are then sorted and checked for overlap. Entry data
 * is neither unpacked nor checked against its CRC.
 */
#include "tests/resources/zip_package.h"

#include "tests/resources/byte_fields.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

// Signatures as little-endian numbers: the bytes 50 4B 05 06 in the file read as 0x06054B50.
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kDataDescriptorSignature = 0x08074B50;
// Sizes of the fixed parts alone; names, extra fields and comments follow them.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;

std::string Text(std::span<const std::byte> bytes, std::size_t offset, std::size_t length)
{
    const auto field = FieldBytes(bytes, offset, length);
    return {reinterpret_cast<const char*>(field.data()), field.size()};
}

// The end record is the last one whose comment reaches exactly to the end of the file.
std::size_t FindEndRecord(std::span<const std::byte> file)
{
    if (file.size() < kEndRecordSize)
        Defect("too short for a zip file");
    // The comment's length is a 16-bit field, so the record starts at most 22 + 65535 bytes before
    // the end. The size is compared first because the unsigned subtraction would wrap for a
    // shorter file.
    const std::size_t earliest = file.size() > kEndRecordSize + kLongestComment
                                     ? file.size() - kEndRecordSize - kLongestComment
                                     : 0;
    // The decrement in the condition lets the search include offset 0: a file of 22 bytes starts
    // at 1 and tests 0 alone.
    for (std::size_t at = file.size() - kEndRecordSize + 1; at-- > earliest;)
        if (U32(file, at) == kEndRecordSignature &&
            at + kEndRecordSize + U16(file, at + 20) == file.size())
            return at;
    Defect("no end of central directory record");
}

struct TEntryExtent {
    std::size_t begin, end;
    std::string name;
};

// Checks the local header against its central entry and gives the bytes the entry occupies.
TEntryExtent ReadLocalEntry(std::span<const std::byte> file, std::span<const std::byte> central,
                            const std::string& name)
{
    const std::size_t local = U32(central, 42);
    if (U32(file, local) != kLocalHeaderSignature)
        Defect(name + ": no local header at offset " + std::to_string(local));
    const std::uint16_t flags = U16(central, 8);
    const std::size_t nameLength = U16(file, local + 26);
    if (Text(file, local + kLocalHeaderSize, nameLength) != name)
        Defect(name + ": the local header names another entry");
    if (U16(file, local + 6) != flags || U16(file, local + 8) != U16(central, 10))
        Defect(name + ": flags or compression differ between local and central header");
    // With a data descriptor the local header may leave CRC and sizes at zero.
    if (!(flags & kDataDescriptorFlag) &&
        (U32(file, local + 14) != U32(central, 16) || U32(file, local + 18) != U32(central, 20) ||
         U32(file, local + 22) != U32(central, 24)))
        Defect(name + ": CRC or sizes differ between local and central header");
    // The extra field's length is the local header's own, as it may differ from the central one.
    // The compressed size comes from the central entry, since the local one may be zero.
    const std::size_t dataEnd =
        local + kLocalHeaderSize + nameLength + U16(file, local + 28) + U32(central, 20);
    if (!(flags & kDataDescriptorFlag))
        return {local, dataEnd, name};
    // The descriptor's own signature is optional.
    const std::size_t descriptor = U32(file, dataEnd) == kDataDescriptorSignature ? 16 : 12;
    return {local, dataEnd + descriptor, name};
}

} // namespace

std::vector<std::string> ReadZipEntryNames(std::span<const std::byte> file)
{
    const std::size_t end = FindEndRecord(file);
    const std::uint16_t entryCount = U16(file, end + 10);
    // Both disk numbers must be zero, and the entries on this disk must be all the entries.
    if (U16(file, end + 4) != 0 || U16(file, end + 6) != 0 || U16(file, end + 8) != entryCount)
        Defect("the end record describes a zip split over several disks");
    const std::size_t directory = U32(file, end + 16);
    if (directory + U32(file, end + 12) != end)
        Defect("the central directory does not end where the end record begins");

    std::vector<TEntryExtent> extents;
    std::size_t at = directory;
    for (std::uint16_t i = 0; i < entryCount; ++i) {
        if (U32(file, at) != kCentralHeaderSignature)
            Defect("central directory entry " + std::to_string(i) + " has no signature");
        const auto central = FieldBytes(file, at, kCentralHeaderSize);
        const std::size_t nameLength = U16(central, 28);
        const std::string name = Text(file, at + kCentralHeaderSize, nameLength);
        extents.push_back(ReadLocalEntry(file, central, name));
        // Name, extra field and comment follow the fixed part: a name of 10 bytes without the
        // others moves on by 56.
        at += kCentralHeaderSize + nameLength + U16(central, 30) + U16(central, 32);
    }
    if (at != end)
        Defect("the central directory's entries do not fill it");

    // The directory may list entries in another order than their data. Once sorted by start,
    // comparing neighbours is enough.
    std::ranges::sort(extents, {}, &TEntryExtent::begin);
    for (std::size_t i = 0; i < extents.size(); ++i) {
        // The last entry is bounded by the central directory. Gaps between entries pass; only an
        // overlap is refused.
        const std::size_t limit = i + 1 < extents.size() ? extents[i + 1].begin : directory;
        if (extents[i].end > limit)
            Defect(extents[i].name + " overlaps what follows it");
    }
    // The names come in the order of the entries' data; a zip without entries gives an empty list.
    std::vector<std::string> names;
    for (const TEntryExtent& extent : extents)
        names.push_back(extent.name);
    return names;
}
