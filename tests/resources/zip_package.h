#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// A reader of the zip structure of an Office Open XML package, for the tests alone: that the
// carried package is sound can only be shown by reading its records here.

// The names in the central directory. Throws std::runtime_error naming the first defect: no
// end record, a central directory that is not where the end record says, an entry whose local
// header disagrees with it, entries that overlap or reach into the central directory.
std::vector<std::string> ReadZipEntryNames(std::span<const std::byte> file);
