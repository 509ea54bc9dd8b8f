#pragma once

#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Paths are UTF-8 throughout.
namespace platform {

// Asks for one folder level with default security; whether it was made is not examined.
void CreateFolder(const std::string& path) noexcept;

// Writes a new copy of a file beside it and puts it in the file's place only when it
// is complete, so that a failure leaves the earlier copy as it was and no partial file.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    ~FileReplacement(); // an uncommitted new copy is discarded
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the file cannot be replaced: held open by the application that shows
    // it, read-only, its folder missing, or access denied.
    bool Open();
    // Writes every byte in one write request; false when fewer were written.
    bool Write(std::span<const std::byte> bytes);
    // False when the new copy could not be put in the file's place.
    bool Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Empty when there is no file at the path; otherwise whether it holds exactly these bytes.
std::optional<bool> FileHoldsBytes(const std::string& path, std::span<const std::byte> bytes);

// The file's last modification, in local time; empty when it cannot be read.
std::optional<std::tm> LocalModificationTime(const std::string& path);

// Keeps the file's present contents under a second name in the same folder. Never
// replaces anything: false, with nothing done, when the copy's name is taken or the
// copy fails.
bool KeepCopy(const std::string& path, const std::string& copyPath);

void RemoveFile(const std::string& path) noexcept;

} // namespace platform
