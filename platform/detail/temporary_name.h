#pragma once

#include <charconv>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <random>
#include <string>
#include <string_view>

// The names a replacement gives its own files beside the file it replaces: hidden, tied
// to that file's name, marked so that no file of the user's shares the form, and
// stamped with the time the replacement began. The stamp stays with the name, also when
// the name comes to hold the replaced file, so that a replacement still running is never
// taken for one that was killed.
namespace platform::temporary_name {

inline constexpr std::string_view kMark = ".tamblor-";
inline constexpr std::size_t kStampLength = 8; // hexadecimal seconds since 1970
inline constexpr std::size_t kTagLength = 6;

// Begun this long ago, a replacement is no longer running.
inline constexpr std::chrono::minutes kStaleAfter{5};

inline std::string Prefix(std::string_view fileName)
{
    std::string prefix(1, '.');
    prefix += fileName;
    prefix += kMark;
    return prefix;
}

// The tag need not be secret: the file is made only where no file has the name yet.
inline std::string Fresh(std::string_view fileName)
{
    static constexpr std::string_view kAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::minstd_rand random(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char stamp[kStampLength];
    const auto end = std::to_chars(stamp, stamp + kStampLength,
                                   static_cast<unsigned long long>(std::time(nullptr)), 16)
                         .ptr;
    std::string name = Prefix(fileName);
    name.append(kStampLength - std::size_t(end - stamp), '0').append(stamp, end) += '-';
    for (std::size_t i = 0; i < kTagLength; ++i)
        name += kAlphabet[random() % kAlphabet.size()];
    return name;
}

// Whether a file of this name is what a replacement of `fileName` that was killed left.
[[nodiscard]] inline bool IsLeftOver(std::string_view candidate, std::string_view fileName)
{
    const std::string prefix = Prefix(fileName);
    if (candidate.size() != prefix.size() + kStampLength + 1 + kTagLength ||
        !candidate.starts_with(prefix) || candidate[prefix.size() + kStampLength] != '-')
        return false;
    const std::string_view stamp = candidate.substr(prefix.size(), kStampLength);
    unsigned long long begun = 0;
    const auto [end, error] = std::from_chars(stamp.data(), stamp.data() + stamp.size(), begun, 16);
    const auto staleAfter = std::chrono::seconds(kStaleAfter).count();
    return error == std::errc() && end == stamp.data() + stamp.size() &&
           begun + staleAfter < static_cast<unsigned long long>(std::time(nullptr));
}

} // namespace platform::temporary_name
