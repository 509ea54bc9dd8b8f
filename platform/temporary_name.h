#pragma once

#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

// The names a replacement gives its own files beside the file it replaces: hidden, tied
// to that file's name, and marked so that no file of the user's shares the form.
namespace platform::temporary_name {

inline constexpr std::string_view kMark = ".tamblor-";
inline constexpr std::size_t kTagLength = 6;

// Left this long, a temporary belongs to no replacement that is still running.
inline constexpr std::chrono::minutes kStaleAfter{5};

inline std::string Prefix(std::string_view fileName)
{
    std::string prefix(1, '.');
    prefix += fileName;
    prefix += kMark;
    return prefix;
}

inline std::string Fresh(std::string_view fileName)
{
    static constexpr std::string_view kAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string name = Prefix(fileName);
    for (std::size_t i = 0; i < kTagLength; ++i)
        name += kAlphabet[pick(random)];
    return name;
}

inline bool IsOneOf(std::string_view candidate, std::string_view fileName)
{
    const std::string prefix = Prefix(fileName);
    if (candidate.size() != prefix.size() + kTagLength || !candidate.starts_with(prefix))
        return false;
    for (const char c : candidate.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

} // namespace platform::temporary_name
