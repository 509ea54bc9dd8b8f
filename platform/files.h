#pragma once

#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Paths are UTF-8 throughout (on Linux, the bytes the file system holds).
namespace platform {

// Asks for one folder level with default security; whether it was made is not examined.
void CreateFolder(const std::string& path) noexcept;

// Writes a new copy of a file beside it and puts it in the file's place only when it
// is complete, so that a failure leaves the earlier copy as it was and no partial file.
// Only a regular file is ever read or replaced. The file that stood at the path is
// swapped out in the same step as the new copy goes in, and held aside under a name of
// the replacement's own until it is kept, put back, or (with the replacement) dropped:
// whatever the file held at the moment of the swap stays within reach.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    // An uncommitted new copy is discarded, and so is a replaced file neither kept nor
    // put back.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the file cannot be replaced: anything but a regular file at the path,
    // held open by the application that shows it, read-only, its folder missing, or
    // access denied. Looks at the path without following or waiting on anything, and
    // removes what an interrupted replacement of the same file left behind.
    [[nodiscard]] bool Open();
    // Writes every byte in one write request; false when fewer were written.
    [[nodiscard]] bool Write(std::span<const std::byte> bytes);
    // False, with the file as it was, when the new copy could not be put in its place.
    [[nodiscard]] bool Commit();

    // After Commit: empty when no file stood at the path; otherwise whether the file
    // that stood there holds exactly these bytes.
    [[nodiscard]] std::optional<bool> ReplacedHolds(std::span<const std::byte> bytes) const;
    // The replaced file's last modification, in local time; empty when it cannot be read.
    [[nodiscard]] std::optional<std::tm> ReplacedModificationTime() const;

    enum class Keeping { kept, nameTaken, failed };
    // Gives the replaced file a name of its own in the same folder, never replacing a
    // file that has it.
    [[nodiscard]] Keeping KeepReplacedAs(const std::string& fileName);
    // Puts the replaced file back in the new copy's place, and the new copy away.
    void Restore() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
