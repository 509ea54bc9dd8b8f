#pragma once

#include <string>

namespace platform {

// The folder documents are delivered into, in the encoding of paths in files.h, with no
// trailing separator; empty when the user has no home to hold it.
std::string DocumentFolder();

} // namespace platform
