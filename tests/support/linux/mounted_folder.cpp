/*
 * Mounts a small file system of the asked kind under a given folder by running the system's own
 * tools through the shell. The constructor leaves either a path or the reason for its absence. The
 * destructor goes by path_ and device_ to unmount and detach; the folders and the image stay for
 * the owner of the given folder.
 */
#include "tests/support/linux/mounted_folder.h"

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

bool Succeeds(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    // losetup ends its answer with a newline, which would cut the mount command in two once the
    // device name is put into it.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

// Appended rather than concatenated: GCC 12 at -O3 warns of an overlap (-Wrestrict)
// in "'" + text + "'".
std::string Quoted(const fs::path& path)
{
    std::string quoted(1, '\'');
    quoted.append(path.string()).push_back('\'');
    return quoted;
}

} // namespace

const std::vector<std::string>& MountedFolder::Kinds()
{
    static const std::vector<std::string> kinds{"native", "bindfs", "ntfs-3g", "exfat"};
    return kinds;
}

MountedFolder::MountedFolder(const std::string& kind, const fs::path& under)
{
    const fs::path point = under / ("on-" + kind);
    fs::create_directories(point);
    const fs::path image = under / (kind + ".img");
    bool mounted = false;
    if (kind == "native") {
        path_ = point;
        return;
    }
    if (kind == "bindfs") {
        fs::create_directories(under / "bound");
        mounted = Succeeds("bindfs " + Quoted(under / "bound") + " " + Quoted(point));
    } else if (kind == "ntfs-3g") {
        mounted = Succeeds("truncate -s 16M " + Quoted(image)) &&
                  Succeeds("mkntfs -F -q -Q " + Quoted(image)) &&
                  Succeeds("ntfs-3g " + Quoted(image) + " " + Quoted(point));
    } else if (kind == "exfat") {
        // exfat-fuse asks for a block device.
        if (Succeeds("truncate -s 16M " + Quoted(image)) && Succeeds("mkfs.exfat " + Quoted(image)))
            device_ = Output("losetup --find --show " + Quoted(image));
        // An empty device_ means that an earlier step failed, so nothing is left to mount.
        mounted = !device_.empty() && Succeeds("mount.exfat-fuse " + device_ + " " + Quoted(point));
    }
    if (mounted)
        path_ = point;
    else
        failure_ = kind + " could not be mounted (it needs /dev/fuse, loop devices and root)";
}

MountedFolder::~MountedFolder()
{
    // The plain folder was never mounted, and its name tells it apart. Unmounting comes first,
    // because a mounted file system keeps its loop device in use.
    if (!path_.empty() && path_.filename() != "on-native")
        (void)Succeeds("umount " + Quoted(path_));
    // Set even where the mount itself failed, so this does not depend on path_.
    if (!device_.empty())
        (void)Succeeds("losetup -d " + device_);
}
