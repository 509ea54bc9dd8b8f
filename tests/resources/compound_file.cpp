/*
 * Checks a compound file's structure while collecting the streams at its top level. The header
 * gives the sector size and the starting points, the FAT links sectors into chains, and the
 * directory and mini FAT are read along those chains, so each step relies on the ones before it.
 * Chains of whole sectors claim them in one shared ownership record, which turns loops and
 * overlaps into errors and in the end shows which used sectors nobody claimed. The first violation
 * throws through Defect, so a returned list means that all the checks passed.
 */
#include "tests/resources/compound_file.h"

#include "tests/resources/byte_fields.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// The four special FAT values lie far above real sector numbers. Only kEndOfChain ends a chain;
// the others, met inside one, fail in TSectorOwners::Take as outside the file.
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
// Equal to kFreeSector, but used for the directory's tree links, which hold entry numbers and not
// sectors.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
// From offset 0x4C, 109 entries of 4 bytes end exactly at byte 512.
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
// The file's first eight bytes, D0 CF 11 E0 A1 B1 1A E1, read as a little-endian number.
constexpr std::uint64_t kSignature = 0xE11AB1A1E011CFD0;

// The fixed underlying type lets any byte be cast to this enum. An unlisted value is kept as it is
// and rejected once the directory tree reaches it.
enum class TEntryType : std::uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };

// left and right lead to siblings in the same storage, child to the contents of this one. start is
// a sector or a mini sector depending on size; in the root entry, start and size describe the mini
// stream.
struct TDirectoryEntry {
    std::u16string name;
    TEntryType type;
    std::uint32_t left, right, child, start;
    std::uint64_t size;
};

// Marks which sectors a chain has taken, so that a second chain or a loop is caught.
class TSectorOwners {
public:
    explicit TSectorOwners(std::size_t count) : taken_(count, false) {}

    void Take(std::uint32_t sector, const std::string& what)
    {
        // The range check must come first, because indexing the vector is unchecked.
        if (sector >= taken_.size())
            Defect(what + " goes to sector " + std::to_string(sector) + ", outside the file");
        if (taken_[sector])
            Defect(what + " runs into sector " + std::to_string(sector) + ", already in a chain");
        taken_[sector] = true;
    }

    // Does not check the range: the caller keeps sector below the count given to the constructor.
    bool Taken(std::uint32_t sector) const { return taken_[sector]; }

private:
    std::vector<bool> taken_;
};

// With a table of {1, 2, kEndOfChain} and start 0 the result is {0, 1, 2}; a start of kEndOfChain
// gives an empty chain. The table needs at least as many entries as owners has sectors, since Take
// checks only against the latter.
std::vector<std::uint32_t> FollowChain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                       TSectorOwners& owners, const std::string& what)
{
    std::vector<std::uint32_t> chain;
    for (std::uint32_t sector = start; sector != kEndOfChain; sector = table[sector]) {
        // Taking the sector before the loop reads table[sector] keeps that index in range, and
        // makes a looping chain fail on its first repeated sector.
        owners.Take(sector, what);
        chain.push_back(sector);
    }
    return chain;
}

void ExpectChainLength(const std::vector<std::uint32_t>& chain, std::uint64_t size,
                       std::size_t sectorSize, const std::string& what)
{
    // Rounds up: 1000 bytes in 512-byte sectors need (1000 + 511) / 512 = 2, and 0 bytes need
    // none.
    if (chain.size() != (size + sectorSize - 1) / sectorSize)
        Defect(what + " has " + std::to_string(chain.size()) + " sectors for " +
               std::to_string(size) + " bytes");
}

// Serves one RootStreams call, since the reading steps append to the members. It keeps only a view
// of the file, whose bytes must outlive it.
class TCompoundFileReader {
public:
    explicit TCompoundFileReader(std::span<const std::byte> file) : file_(file) {}

    std::vector<TCompoundStream> RootStreams()
    {
        ReadHeader();
        ReadFat();
        ReadDirectory();
        ReadMiniFat();
        CheckStreamChains();
        CheckNoSectorIsLost();
        std::vector<TCompoundStream> streams;
        for (const std::uint32_t id : rootChildren_)
            if (entries_[id].type == TEntryType::Stream)
                streams.push_back({entries_[id].name, entries_[id].size});
        return streams;
    }

private:
    std::span<const std::byte> Sector(std::uint32_t sector) const
    {
        // The header fills the first sector's space, so sector 0 starts at one sectorSize_.
        // Widening before the addition keeps the largest 32-bit number from wrapping to 0.
        return FieldBytes(file_, (std::size_t{sector} + 1) * sectorSize_, sectorSize_);
    }

    void ReadHeader()
    {
        if (LittleEndian(file_, 0, 8) != kSignature)
            Defect("no compound file signature");
        const std::uint16_t version = U16(file_, 0x1A);
        if (U16(file_, 0x1C) != 0xFFFE)
            Defect("byte order mark is not little-endian");
        const std::uint16_t sectorShift = U16(file_, 0x1E);
        // Only two pairs are accepted: version 3 with 512-byte sectors (shift 9) and version 4
        // with 4096-byte sectors (shift 12).
        if (!(version == 3 && sectorShift == 9) && !(version == 4 && sectorShift == 12))
            Defect("version " + std::to_string(version) + " with sector shift " +
                   std::to_string(sectorShift));
        if ((1u << U16(file_, 0x20)) != kMiniSectorSize)
            Defect("mini sectors are not 64 bytes");
        sectorSize_ = std::size_t{1} << sectorShift;
        // An empty file passes the remainder test, so the second condition is what keeps the
        // subtraction below from wrapping.
        if (file_.size() % sectorSize_ != 0 || file_.size() < sectorSize_)
            Defect("size " + std::to_string(file_.size()) + " is not whole sectors");
        // The header is not a numbered sector: 5120 bytes with 512-byte sectors give 10 - 1 = 9.
        owners_.emplace(file_.size() / sectorSize_ - 1);
        fatCount_ = U32(file_, 0x2C);
        directoryStart_ = U32(file_, 0x30);
        miniCutoff_ = U32(file_, 0x38);
        miniFatStart_ = U32(file_, 0x3C);
        miniFatCount_ = U32(file_, 0x40);
    }

    // The DIFAT lists the FAT's sectors: 109 in the header, the rest in chained DIFAT sectors.
    std::vector<std::uint32_t> FatSectors()
    {
        std::vector<std::uint32_t> sectors;
        for (std::size_t i = 0; i < kHeaderDifatEntries && sectors.size() < fatCount_; ++i)
            sectors.push_back(U32(file_, 0x4C + 4 * i));
        // The last 4 bytes of a DIFAT sector link to the next one, which leaves 127 entries in 512
        // bytes.
        const std::size_t perDifatSector = sectorSize_ / 4 - 1;
        std::uint32_t next = U32(file_, 0x44);
        for (std::uint32_t n = U32(file_, 0x48); n > 0; --n) {
            owners_->Take(next, "the DIFAT");
            difatSectors_.push_back(next);
            const auto sector = Sector(next);
            for (std::size_t i = 0; i < perDifatSector && sectors.size() < fatCount_; ++i)
                sectors.push_back(U32(sector, 4 * i));
            next = U32(sector, 4 * perDifatSector);
        }
        if (sectors.size() != fatCount_)
            Defect("the DIFAT lists " + std::to_string(sectors.size()) + " of " +
                   std::to_string(fatCount_) + " FAT sectors");
        return sectors;
    }

    void ReadFat()
    {
        const auto fatSectors = FatSectors();
        for (const std::uint32_t sector : fatSectors) {
            // Besides catching duplicates, this proves the sector number valid for the fat_
            // lookups in marked.
            owners_->Take(sector, "the FAT");
            const auto bytes = Sector(sector);
            for (std::size_t i = 0; i < sectorSize_; i += 4)
                fat_.push_back(U32(bytes, i));
        }
        const std::size_t sectorCount = file_.size() / sectorSize_ - 1;
        if (fat_.size() < sectorCount)
            Defect("the FAT describes " + std::to_string(fat_.size()) + " of " +
                   std::to_string(sectorCount) + " sectors");
        // FAT sectors come whole, so entries may be left over: one 128-entry sector for a 9-sector
        // file leaves entries 9 to 127, which must be free.
        for (std::size_t sector = sectorCount; sector < fat_.size(); ++sector)
            if (fat_[sector] != kFreeSector)
                Defect("the FAT uses sector " + std::to_string(sector) + " beyond the file");
        // The equal count rules out marks on unlisted sectors, and the second test requires the
        // mark on each listed one.
        const auto marked = [this](const std::vector<std::uint32_t>& sectors, std::uint32_t mark) {
            return std::ranges::count(fat_, mark) == static_cast<std::ptrdiff_t>(sectors.size()) &&
                   std::ranges::all_of(sectors, [&](auto s) { return fat_[s] == mark; });
        };
        if (!marked(fatSectors, kFatSector))
            Defect("the FAT's own sectors are not the ones marked as FAT sectors");
        if (!marked(difatSectors_, kDifatSector))
            Defect("the DIFAT sectors are not the ones marked as DIFAT sectors");
    }

    void ReadDirectory()
    {
        const auto chain = FollowChain(fat_, directoryStart_, *owners_, "the directory");
        for (const std::uint32_t sector : chain) {
            const auto bytes = Sector(sector);
            for (std::size_t at = 0; at < sectorSize_; at += kDirectoryEntrySize)
                entries_.push_back(ReadEntry(bytes.subspan(at, kDirectoryEntrySize)));
        }
        if (entries_.empty() || entries_[0].type != TEntryType::Root)
            Defect("the directory does not begin with the root entry");
        std::vector<bool> reached(entries_.size(), false);
        reached[0] = true;
        // A std::function, because the lambda calls itself. Siblings inherit inRoot while children
        // get false, so rootChildren_ holds the top level only and streams_ the streams of every
        // depth.
        const std::function<void(std::uint32_t, bool)> visit = [&](std::uint32_t id, bool inRoot) {
            if (id == kNoEntry)
                return;
            // Each entry may be reached once, which also ends the recursion on a cyclic tree. The
            // root is marked beforehand, so a link back to it fails too.
            if (id >= entries_.size() || reached[id])
                Defect("the directory tree reaches entry " + std::to_string(id) + " twice or " +
                       "beyond its end");
            reached[id] = true;
            const TDirectoryEntry& entry = entries_[id];
            if (entry.type != TEntryType::Storage && entry.type != TEntryType::Stream)
                Defect("the directory tree reaches an entry of type " +
                       std::to_string(int(entry.type)));
            if (inRoot)
                rootChildren_.push_back(id);
            if (entry.type == TEntryType::Stream)
                streams_.push_back(id);
            visit(entry.left, inRoot);
            visit(entry.right, inRoot);
            visit(entry.child, false);
        };
        visit(entries_[0].child, true);
    }

    TDirectoryEntry ReadEntry(std::span<const std::byte> bytes) const
    {
        TDirectoryEntry entry{{},
                              TEntryType(std::to_integer<std::uint8_t>(bytes[66])),
                              U32(bytes, 68),
                              U32(bytes, 72),
                              U32(bytes, 76),
                              U32(bytes, 116),
                              // Version 3 files may leave garbage in the size's high half.
                              sectorSize_ == 512 ? U32(bytes, 120) : LittleEndian(bytes, 120, 8)};
        // Unused entries skip the name check but still take a place in entries_, because tree
        // links are indexes into it.
        if (entry.type == TEntryType::Empty)
            return entry;
        const std::uint16_t nameBytes = U16(bytes, 64);
        if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0)
            Defect("a directory entry's name is " + std::to_string(nameBytes) + " bytes long");
        // nameBytes counts the two-byte terminator, which the loop leaves out: 18 bytes give the 8
        // characters of "Workbook".
        for (std::size_t i = 0; i + 2 < nameBytes; i += 2)
            entry.name.push_back(static_cast<char16_t>(U16(bytes, i)));
        return entry;
    }

    void ReadMiniFat()
    {
        const auto chain = FollowChain(fat_, miniFatStart_, *owners_, "the mini FAT");
        // A file without a mini FAT passes with a start of kEndOfChain and a count of 0.
        if (chain.size() != miniFatCount_)
            Defect("the mini FAT has " + std::to_string(chain.size()) + " sectors, the header " +
                   "says " + std::to_string(miniFatCount_));
        for (const std::uint32_t sector : chain) {
            const auto bytes = Sector(sector);
            for (std::size_t i = 0; i < sectorSize_; i += 4)
                miniFat_.push_back(U32(bytes, i));
        }
        const TDirectoryEntry& root = entries_[0];
        const auto miniStream = FollowChain(fat_, root.start, *owners_, "the mini stream");
        ExpectChainLength(miniStream, root.size, sectorSize_, "the mini stream");
        // A root size of 100 gives (100 + 63) / 64 = 2 mini sectors. The check below makes each of
        // them a valid index into miniFat_.
        miniSectorCount_ = (root.size + kMiniSectorSize - 1) / kMiniSectorSize;
        if (miniSectorCount_ > miniFat_.size())
            Defect("the mini FAT describes too few mini sectors");
    }

    void CheckStreamChains()
    {
        // Mini sectors are numbered within the mini stream, apart from the file's sectors, so they
        // need a record of their own.
        TSectorOwners miniOwners(miniSectorCount_);
        for (const std::uint32_t id : streams_) {
            const TDirectoryEntry& stream = entries_[id];
            const std::string what = "stream " + std::to_string(id);
            if (stream.size == 0)
                continue;
            // With a cutoff of 4096, a stream of 4095 bytes needs 64 mini sectors, while one of
            // 4096 bytes needs 8 sectors of 512 bytes.
            if (stream.size < miniCutoff_)
                ExpectChainLength(FollowChain(miniFat_, stream.start, miniOwners, what),
                                  stream.size, kMiniSectorSize, what);
            else
                ExpectChainLength(FollowChain(fat_, stream.start, *owners_, what), stream.size,
                                  sectorSize_, what);
        }
    }

    // A sector that the FAT marks as used but that no chain holds is lost space, a sign of
    // a damaged FAT.
    void CheckNoSectorIsLost() const
    {
        // Must run after every other chain has been followed, or sectors still unclaimed would
        // count as lost.
        for (std::uint32_t sector = 0; sector < file_.size() / sectorSize_ - 1; ++sector)
            if (fat_[sector] != kFreeSector && !owners_->Taken(sector))
                Defect("sector " + std::to_string(sector) + " is in use but in no chain");
    }

    std::span<const std::byte> file_;
    std::size_t sectorSize_ = 0;
    std::uint32_t fatCount_ = 0, directoryStart_ = 0, miniCutoff_ = 0;
    std::uint32_t miniFatStart_ = 0, miniFatCount_ = 0;
    // Empty until ReadHeader knows the sector count; the later steps dereference it unchecked.
    std::optional<TSectorOwners> owners_;
    std::vector<std::uint32_t> difatSectors_, fat_, miniFat_;
    std::vector<TDirectoryEntry> entries_;
    std::vector<std::uint32_t> rootChildren_, streams_;
    std::size_t miniSectorCount_ = 0;
};

} // namespace

std::vector<TCompoundStream> ReadCompoundFileStreams(std::span<const std::byte> file)
{
    return TCompoundFileReader(file).RootStreams();
}
