// The save of a document beside its floor: the same bytes written by plain POSIX calls to
// a temporary file, flushed with fdatasync and renamed over the target, and beside the
// same with the folder synced after the rename, as a save that a power cut must not
// undo takes. Each is timed with no copy at the path and with the carried document
// already there, for the largest document and for all 18, and over the copy of the
// largest in a folder that holds 10 000 and 100 000 other files. Run in a home of its
// own (HOME), on the disk that holds it.
//
// heap_peak_KiB: the most heap memory in use at once during an iteration, above what was
// in use when it began.

#include "documents/catalog.h"
#include "documents/delivery.h"
#include "documents/resource_stream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <unistd.h>
#include <vector>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {

std::atomic<long> heapInUse{0};
std::atomic<long> heapPeak{0};

void Count(void* block, long sign)
{
    if (block == nullptr)
        return;
    const long now = heapInUse += sign * long(malloc_usable_size(block));
    for (long peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) {
    }
}

} // namespace

// Every allocation of the process is counted, the C++ runtime's and Qt's among them.
extern "C" void* malloc(std::size_t size)
{
    void* block = __libc_malloc(size);
    Count(block, 1);
    return block;
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    void* block = __libc_calloc(count, size);
    Count(block, 1);
    return block;
}

extern "C" void* realloc(void* old, std::size_t size)
{
    Count(old, -1);
    void* block = __libc_realloc(old, size);
    Count(block != nullptr ? block : old, 1);
    return block;
}

extern "C" void free(void* block)
{
    Count(block, -1);
    __libc_free(block);
}

namespace {

namespace fs = std::filesystem;

std::vector<const TDocumentEntry*> Largest()
{
    const auto all = DocumentCatalog::All();
    return {&*std::ranges::max_element(all, {}, &TDocumentEntry::size)};
}

std::vector<const TDocumentEntry*> Every()
{
    std::vector<const TDocumentEntry*> entries;
    for (const TDocumentEntry& entry : DocumentCatalog::All())
        entries.push_back(&entry);
    return entries;
}

void RemoveCopies(const std::vector<const TDocumentEntry*>& entries)
{
    for (const TDocumentEntry* entry : entries)
        fs::remove(DocumentCatalog::PathOf(*entry));
}

void Floor(const TDocumentEntry& entry, bool syncFolder)
{
    const TResourceStream stream(entry.resourceName);
    const std::string path = DocumentCatalog::PathOf(entry);
    const std::string temporary = path + ".floor";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const auto bytes = stream.Bytes();
    if (file < 0 || ::write(file, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
        ::fdatasync(file) != 0 || ::close(file) != 0 ||
        ::rename(temporary.c_str(), path.c_str()) != 0)
        std::abort();
    if (!syncFolder)
        return;
    const int folder =
        ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0)
        std::abort();
}

void PlainFloor(const TDocumentEntry& entry)
{
    Floor(entry, false);
}

void DurableFloor(const TDocumentEntry& entry)
{
    Floor(entry, true);
}

void Save(const TDocumentEntry& entry)
{
    (void)SaveDocument(entry);
}

// Other files in the document folder, made for one benchmark and removed after it.
class OtherFiles {
public:
    explicit OtherFiles(int count)
    {
        const fs::path folder = fs::path(DocumentCatalog::PathOf(*Largest().front())).parent_path();
        for (int i = 0; i < count; ++i) {
            paths_.push_back(folder / ("other-" + std::to_string(i) + ".txt"));
            const int file = ::open(paths_.back().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
            if (file < 0 || ::close(file) != 0)
                std::abort();
        }
    }
    ~OtherFiles()
    {
        for (const fs::path& path : paths_)
            ::unlink(path.c_str());
    }
    OtherFiles(const OtherFiles&) = delete;
    OtherFiles& operator=(const OtherFiles&) = delete;

private:
    std::vector<fs::path> paths_;
};

template <void (*Write)(const TDocumentEntry&)>
void Run(benchmark::State& state, std::vector<const TDocumentEntry*> (*entries)(), bool copyThere,
         int others = 0)
{
    const auto documents = entries();
    EnsureDocumentFolder();
    const OtherFiles otherFiles(others);
    RemoveCopies(documents);
    for (const TDocumentEntry* entry : documents)
        Save(*entry);
    long peak = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (!copyThere) {
            state.PauseTiming();
            RemoveCopies(documents);
            state.ResumeTiming();
        }
        heapPeak = heapInUse.load();
        const long before = heapPeak;
        for (const TDocumentEntry* entry : documents) {
            Write(*entry);
            bytes += entry->size;
        }
        peak = std::max(peak, heapPeak - before);
    }
    state.SetBytesProcessed(std::int64_t(bytes));
    state.counters["heap_peak_KiB"] = double(peak) / 1024;
}

void BM_Save(benchmark::State& state, std::vector<const TDocumentEntry*> (*entries)(), bool there)
{
    Run<Save>(state, entries, there);
}

void BM_Floor(benchmark::State& state, std::vector<const TDocumentEntry*> (*entries)(), bool there)
{
    Run<PlainFloor>(state, entries, there);
}

void BM_DurableFloor(benchmark::State& state, std::vector<const TDocumentEntry*> (*entries)(),
                     bool there)
{
    Run<DurableFloor>(state, entries, there);
}

void BM_SaveAmong(benchmark::State& state, int others)
{
    Run<Save>(state, Largest, true, others);
}

void BM_DurableFloorAmong(benchmark::State& state, int others)
{
    Run<DurableFloor>(state, Largest, true, others);
}

} // namespace

BENCHMARK_CAPTURE(BM_Save, largest_new, Largest, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Floor, largest_new, Largest, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_DurableFloor, largest_new, Largest, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, largest_over_copy, Largest, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_Floor, largest_over_copy, Largest, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_DurableFloor, largest_over_copy, Largest, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, all_18_new, Every, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Floor, all_18_new, Every, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_DurableFloor, all_18_new, Every, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, all_18_over_copies, Every, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_Floor, all_18_over_copies, Every, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_DurableFloor, all_18_over_copies, Every, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveAmong, largest_among_10000, 10000)->UseRealTime();
BENCHMARK_CAPTURE(BM_DurableFloorAmong, largest_among_10000, 10000)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveAmong, largest_among_100000, 100000)->UseRealTime();
BENCHMARK_CAPTURE(BM_DurableFloorAmong, largest_among_100000, 100000)->UseRealTime();

BENCHMARK_MAIN();
