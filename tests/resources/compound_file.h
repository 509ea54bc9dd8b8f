#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A reader of the OLE compound file structure, for the tests alone: that a carried document is
// sound can only be shown by reading its header, FAT and directory here, not by trusting the
// library that wrote it.

struct TCompoundStream {
    std::u16string name;
    std::uint64_t size;
};

// The streams directly below the root storage. Throws std::runtime_error naming the first
// defect: a bad header, a chain that leaves the file, loops, runs into another chain or has
// the wrong length, a FAT sector not marked as one, a sector in use by no chain, a broken
// directory tree.
std::vector<TCompoundStream> ReadCompoundFileStreams(std::span<const std::byte> file);
