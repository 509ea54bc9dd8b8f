#pragma once

#include <string>

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The folder documents are delivered into, as UTF-8, with no trailing separator.
std::string DocumentFolder();

} // namespace platform
