// A file system of one file, "disk", that stands for a disk image and records every write
// and every flush that reaches it, in order, so that a test can put a loop device on it,
// run a file system on that, and later replay the writes up to any point, as a power cut
// there would have left the disk. Device-mapper's log-writes target would do the same,
// where it is available.
//
// Usage: block-write-logger IMAGE LOG MOUNTPOINT
// The log holds records of a 16-byte header, the offset and the length in host order,
// followed by the bytes written; a flush is a record of offset kFlush and length 0.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kFlush = ~std::uint64_t(0);
constexpr const char* kDisk = "/disk";

int image = -1;
int journal = -1;
off_t imageSize = 0;

bool Record(std::uint64_t offset, const char* bytes, std::size_t size)
{
    const std::uint64_t header[2] = {offset, size};
    return ::write(journal, header, sizeof header) == ssize_t(sizeof header) &&
           (size == 0 || ::write(journal, bytes, size) == ssize_t(size));
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info*)
{
    *status = {};
    if (std::strcmp(path, "/") == 0) {
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, kDisk) != 0)
        return -ENOENT;
    status->st_mode = S_IFREG | 0600;
    status->st_nlink = 1;
    status->st_size = imageSize;
    return 0;
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, kDisk + 1, nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int Open(const char* path, fuse_file_info*)
{
    return std::strcmp(path, kDisk) == 0 ? 0 : -ENOENT;
}

int Read(const char*, char* bytes, std::size_t size, off_t offset, fuse_file_info*)
{
    const ssize_t got = ::pread(image, bytes, size, offset);
    return got < 0 ? -errno : int(got);
}

int Write(const char*, const char* bytes, std::size_t size, off_t offset, fuse_file_info*)
{
    if (offset < 0 || offset + off_t(size) > imageSize)
        return -ENOSPC;
    if (::pwrite(image, bytes, size, offset) != ssize_t(size) ||
        !Record(std::uint64_t(offset), bytes, size))
        return -EIO;
    return int(size);
}

int Sync(const char*, int, fuse_file_info*)
{
    return Record(kFlush, nullptr, 0) ? 0 : -EIO;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    image = ::open(argv[1], O_RDWR | O_CLOEXEC);
    journal = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (image < 0 || journal < 0 || (imageSize = ::lseek(image, 0, SEEK_END)) <= 0)
        return 1;
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readdir = ReadFolder;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.fsync = Sync;
    // One thread, so that the records come in the order the writes were answered.
    char single[] = "-s";
    char* arguments[] = {argv[0], single, argv[3], nullptr};
    return fuse_main(3, arguments, &operations, nullptr);
}
