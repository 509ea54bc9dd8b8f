#pragma once

#include <string>
#include <utility>

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Where a file goes: the folder that holds it and its name there, kept apart so that no
// one has to split a path again. A place with no folder, as when the user has no home to
// hold one, is never opened.
class FilePlace {
public:
    FilePlace(std::string folder, std::string name)
        : folder_(std::move(folder)), name_(std::move(name))
    {
    }

    const std::string& Folder() const { return folder_; }
    const std::string& Name() const { return name_; }
    bool HasFolder() const { return !folder_.empty(); }
    // The full path, as messages and the desktop take it; the bare name with no folder.
    std::string Path() const { return HasFolder() ? folder_ + kPathSeparator + name_ : name_; }

private:
    std::string folder_;
    std::string name_;
};

} // namespace platform
