// The save of a document beside its floor: the same bytes written by plain POSIX calls to
// a temporary file, flushed with fdatasync and renamed over the target. Each is timed
// with no copy at the path and with the carried document already there, for the largest
// document and for all 18. Run in a home of its own (HOME), on the disk that holds it.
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

void Floor(const TDocumentEntry& entry)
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
}

void Save(const TDocumentEntry& entry)
{
    (void)SaveDocument(entry);
}

template <void (*Write)(const TDocumentEntry&)>
void Run(benchmark::State& state, std::vector<const TDocumentEntry*> (*entries)(), bool copyThere)
{
    const auto documents = entries();
    EnsureDocumentFolder();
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
    Run<Floor>(state, entries, there);
}

} // namespace

BENCHMARK_CAPTURE(BM_Save, largest_new, Largest, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Floor, largest_new, Largest, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, largest_over_copy, Largest, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_Floor, largest_over_copy, Largest, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, all_18_new, Every, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Floor, all_18_new, Every, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, all_18_over_copies, Every, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_Floor, all_18_over_copies, Every, true)->UseRealTime();

BENCHMARK_MAIN();
