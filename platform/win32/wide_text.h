#pragma once

#include <string>
#include <string_view>

// The program keeps text as UTF-8 and calls only the wide-character Windows functions:
// these convert at that edge.
namespace platform {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

} // namespace platform
