#pragma once

#include "platform/file_place.h"
#include "platform/status.h"

#include <cstddef>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Paths are UTF-8 throughout (on Linux, the bytes the file system holds).
namespace platform {

// Asks for one folder level with default security; whether it was made is not examined.
void CreateFolder(const std::string& path) noexcept;

// A file that stands under a name of a replacement's own, held open so that no other
// delivery takes it meanwhile: the file a replacement took the place of, or one that an
// interrupted replacement left. It is never removed unless asked, so that nothing the
// user wrote is lost with it.
class SetAsideFile {
public:
    struct Impl;
    explicit SetAsideFile(std::unique_ptr<Impl> impl);
    ~SetAsideFile();
    SetAsideFile(SetAsideFile&&) noexcept;
    SetAsideFile& operator=(SetAsideFile&&) noexcept;

    // Whether it holds `document`'s bytes and nothing else. False also when it cannot be
    // read through.
    [[nodiscard]] bool Holds(std::span<const std::byte> document) const;
    // Whether it is a replacement's new copy that never went in, whatever it holds: cut
    // short, or written by a delivery whose bytes a power cut lost. Nothing of the
    // user's ever carries its mark.
    [[nodiscard]] bool IsNewCopy() const;
    // Whether the same file also stands under a name in sight in the folder, as a hidden
    // second name that a rename by hard link was cut short before it removed leaves it.
    [[nodiscard]] bool AlsoStandsInSight() const;
    // Its last modification, in local time; empty when it cannot be read.
    [[nodiscard]] std::optional<std::tm> ModificationTime() const;

    // Gives it a name of its own in the document folder, never replacing a file that has
    // it; kept once the name is on the disk. A name that is taken fails with an error
    // equal to std::errc::file_exists.
    Status KeepAs(const std::string& fileName);
    // Removes it, for one that holds nothing of the user's.
    void Drop() noexcept;

private:
    friend class FileReplacement;
    std::unique_ptr<Impl> impl_;
};

// Writes a new copy of a file beside it and puts it in the file's place only when it
// is complete, so that a failure leaves the earlier copy as it was and no partial file.
// Only a regular file is ever read or replaced. The file that stood at the path is
// swapped out in the same step as the new copy goes in, where the file system can, and
// held aside under a name of the replacement's own, in a hidden folder of the
// replacements' own beside it, until it is kept, put back or dropped.
class FileReplacement {
public:
    explicit FileReplacement(const FilePlace& place);
    // An uncommitted new copy is removed; a file set aside stays where it is.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Fails when the file cannot be replaced: anything but a regular file at the path,
    // held open by the application that shows it, read-only, its folder missing or
    // unknown, or access denied. Looks at the path without following or waiting on anything.
    Status Open();
    // What replacements of the same file that were cut short left under their own names,
    // each claimed for this one: no other replacement still works on it, and it now
    // stands under a name of this one's own; empty before Open.
    [[nodiscard]] std::vector<SetAsideFile> Leftovers() const;
    // Writes every byte in one write request; fails when fewer were written.
    Status Write(std::span<const std::byte> bytes);
    // Fails when the new copy could not be put in its place, or its name is not yet sure
    // to be on the disk; the file that stood there is then at its name again or, where it
    // could not go back, set aside as Replaced(). Fails as well when that file, replaced,
    // could not be held again: it is then left under its hidden name, for a later delivery.
    Status Commit();

    // The file that stood at the path, set aside by Commit; null when there was none or
    // it went back.
    [[nodiscard]] SetAsideFile* Replaced();
    // Puts the replaced file back in the new copy's place and removes the new copy. False
    // when it could not: the file system cannot do it in one step, or what it swapped out
    // was no longer the new copy but a save that came meanwhile, which is then Replaced().
    [[nodiscard]] bool Restore() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
