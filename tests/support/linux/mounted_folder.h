#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A file system of another kind than the one the tests run on, mounted for as long as it
// lives, for a document folder on a user's USB stick or Windows partition: each lacks
// some of the calls that a delivery prefers.
//   bindfs    FUSE over a folder: hard links, but neither exchanging nor no-replace renames
//   ntfs-3g   NTFS in an image file: the same
//   exfat     exFAT on a loop device: not even hard links
class MountedFolder {
public:
    MountedFolder(const std::string& kind, const std::filesystem::path& under);
    ~MountedFolder();
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    // Empty when it could not be mounted (no FUSE or no right to mount), with the reason.
    const std::filesystem::path& Path() const { return path_; }
    const std::string& Failure() const { return failure_; }

    // The kinds that the tests try, the plain folder ("native") first.
    static const std::vector<std::string>& Kinds();

private:
    std::filesystem::path path_;
    std::string failure_;
    std::string device_;
};
