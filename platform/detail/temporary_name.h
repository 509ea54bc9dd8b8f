#pragma once

#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

// The names a replacement gives its own files: hidden, tied to the file it replaces,
// marked so that no file of the user's shares the form, with a tag no other replacement
// uses, and, while the file may still be a new copy whose bytes are not all on the
// disk, the mark of a new copy: a file with it is the program's own whatever it holds;
// a file without it holds either a whole new copy or the user's copy that a swap took
// aside. No name carries a time: whether another delivery still works on a file is told
// by its lock, not by a clock. Where the file system allows, they stand in a hidden
// folder of their own beside the documents, so that a delivery finds what others left
// without reading the whole document folder.
namespace platform::temporary_name {

inline constexpr std::string_view kFolder = ".tamblor";
inline constexpr std::string_view kMark = ".tamblor-";
inline constexpr std::string_view kNewCopyMark = ".new";
inline constexpr std::size_t kTagLength = 8;
inline constexpr std::string_view kTagAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The tag need not be secret: the file is made, or a file renamed to it, only where no
// file has the name yet.
inline std::string Fresh(std::string_view fileName, bool newCopy)
{
    // Seeded anew each time, so that processes forked from one another draw apart.
    std::minstd_rand random(
        std::random_device{}() ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string name(1, '.');
    name += fileName;
    name += kMark;
    for (std::size_t i = 0; i < kTagLength; ++i)
        name += kTagAlphabet[random() % kTagAlphabet.size()];
    if (newCopy)
        name += kNewCopyMark;
    return name;
}

[[nodiscard]] inline bool IsNewCopy(std::string_view name)
{
    return name.ends_with(kNewCopyMark);
}

// Whether a file of this name in the folder is one that a replacement of `fileName`
// made or took aside.
[[nodiscard]] inline bool IsReplacementsOwn(std::string_view candidate, std::string_view fileName)
{
    if (IsNewCopy(candidate))
        candidate.remove_suffix(kNewCopyMark.size());
    const std::size_t prefix = 1 + fileName.size() + kMark.size();
    if (candidate.size() != prefix + kTagLength || !candidate.starts_with('.') ||
        candidate.substr(1, fileName.size()) != fileName ||
        candidate.substr(1 + fileName.size(), kMark.size()) != kMark)
        return false;
    return candidate.substr(prefix).find_first_not_of(kTagAlphabet) == std::string_view::npos;
}

} // namespace platform::temporary_name
