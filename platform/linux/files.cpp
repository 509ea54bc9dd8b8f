#include "platform/files.h"

#include "platform/linux/office_lock.h"
#include "platform/linux/unique_fd.h"
#include "platform/temporary_name.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// By hand on POSIX calls rather than QSaveFile: every step names the file through its
// folder's descriptor and without following links, and the new copy goes in by
// exchanging names, which Qt offers no way to do.
namespace platform {
namespace {

namespace temporary = temporary_name;

// Never waits: a FIFO opened this way does not block, and a link is not followed.
UniqueFd OpenRegularFile(int folder, const std::string& name)
{
    UniqueFd file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)))
        file.reset();
    return file;
}

// Word processors here take no exclusive lock, and a rename succeeds under an open
// document; where LibreOffice's launcher enables file locking, it takes a write lock.
bool IsWriteLocked(int file)
{
    struct flock probe {};
    probe.l_type = F_RDLCK; // conflicts with write locks only
    probe.l_whence = SEEK_SET;
    return ::fcntl(file, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool IsHeldOpen(int folder, const std::string& name, const struct stat& status)
{
    const UniqueFd file = OpenRegularFile(folder, name);
    return (file && IsWriteLocked(file.get())) || IsHeldByOffice(folder, name, status);
}

// Where the file system cannot refuse a taken name in a rename, a hard link can.
bool RenameWithoutReplacing(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    return ::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0 &&
           ::unlinkat(folder, from.c_str(), 0) == 0;
}

// In one step where the file system can; elsewhere by a third name, for the moment of
// which the file's name stands empty.
bool ExchangeNames(int folder, const std::string& first, const std::string& second)
{
    if (::renameat2(folder, first.c_str(), folder, second.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    const std::string third = temporary::Fresh(second);
    if (!RenameWithoutReplacing(folder, second, third))
        return false;
    if (!RenameWithoutReplacing(folder, first, second)) {
        (void)RenameWithoutReplacing(folder, third, second);
        return false;
    }
    return RenameWithoutReplacing(folder, third, first);
}

void RemoveStaleTemporaries(int folder, const std::string& name)
{
    const UniqueDir entries(::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0)));
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries.get())) {
        struct stat status {};
        if (temporary::IsLeftOver(entry->d_name, name) &&
            ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode))
            (void)::unlinkat(folder, entry->d_name, 0);
    }
}

} // namespace

void CreateFolder(const std::string& path) noexcept
{
    (void)::mkdir(path.c_str(), 0777);
}

struct FileReplacement::Impl {
    std::string folderPath;
    std::string name;
    UniqueFd folder;
    UniqueFd fresh;
    UniqueFd replaced;
    std::string ownName;       // the new copy's until the swap, then the replaced file's
    bool ownNameHolds = false; // a file of the replacement's own stands under ownName
    bool existed = false;      // a file stood at the path when it was opened
    bool committed = false;

    bool Create(mode_t mode);
};

FileReplacement::FileReplacement(const std::string& path) : impl_(std::make_unique<Impl>())
{
    // A path with no folder, such as one without a home to put it in, is never opened.
    if (const auto slash = path.rfind('/'); slash != std::string::npos) {
        impl_->folderPath = slash == 0 ? "/" : path.substr(0, slash);
        impl_->name = path.substr(slash + 1);
    }
}

FileReplacement::~FileReplacement()
{
    if (impl_->ownNameHolds)
        (void)::unlinkat(impl_->folder.get(), impl_->ownName.c_str(), 0);
}

bool FileReplacement::Impl::Create(mode_t mode)
{
    for (int attempt = 0; attempt < 100 && !fresh; ++attempt) {
        ownName = temporary::Fresh(name);
        fresh.reset(::openat(folder.get(), ownName.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fresh && errno != EEXIST)
            return false;
    }
    // Given the replaced file's permissions, beyond what the process's umask would allow.
    ownNameHolds = bool(fresh);
    return fresh && ::fchmod(fresh.get(), mode) == 0;
}

bool FileReplacement::Open()
{
    if (impl_->name.empty())
        return false;
    // The folder itself may be a link to one the user chose.
    impl_->folder.reset(::open(impl_->folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!impl_->folder)
        return false;
    const int folder = impl_->folder.get();
    RemoveStaleTemporaries(folder, impl_->name);

    struct stat status {};
    if (::fstatat(folder, impl_->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return errno == ENOENT && impl_->Create(0666 & ~mask);
    }
    impl_->existed = true;
    // A read-only file is not bypassed by the rename, as the folder alone would allow.
    return S_ISREG(status.st_mode) && !IsHeldOpen(folder, impl_->name, status) &&
           ::faccessat(folder, impl_->name.c_str(), W_OK, AT_EACCESS) == 0 &&
           impl_->Create(status.st_mode & 0777);
}

bool FileReplacement::Write(std::span<const std::byte> bytes)
{
    return ::write(impl_->fresh.get(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

bool FileReplacement::Commit()
{
    Impl& impl = *impl_;
    // Flushed first, so that the name never points at a copy the disk does not hold yet.
    if (::fdatasync(impl.fresh.get()) != 0)
        return false;
    impl.fresh.reset();
    const int folder = impl.folder.get();
    // The file may have come or gone since Open; then the other way is tried.
    bool swap = impl.existed;
    for (int attempt = 0; attempt < 3; ++attempt, swap = !swap) {
        if (!swap && RenameWithoutReplacing(folder, impl.ownName, impl.name)) {
            impl.ownNameHolds = false;
            return impl.committed = true;
        }
        if (swap && ExchangeNames(folder, impl.ownName, impl.name)) {
            impl.replaced = OpenRegularFile(folder, impl.ownName);
            if (impl.replaced)
                return impl.committed = true;
            // Whatever took the file's place since Open goes back as it was.
            (void)ExchangeNames(folder, impl.ownName, impl.name);
            return false;
        }
        if (errno != (swap ? ENOENT : EEXIST))
            return false;
    }
    return false;
}

std::optional<bool> FileReplacement::ReplacedHolds(std::span<const std::byte> bytes) const
{
    if (!impl_->replaced)
        return std::nullopt;
    const int file = impl_->replaced.get();
    struct stat status {};
    if (::fstat(file, &status) != 0 || std::size_t(status.st_size) != bytes.size())
        return false;
    // Read in slices rather than mapped: another process may still shorten the file,
    // which would kill a process reading it through a mapping.
    std::array<std::byte, 32 * 1024> slice;
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t got =
            ::pread(file, slice.data(), std::min(slice.size(), bytes.size() - at), off_t(at));
        if (got <= 0 || std::memcmp(slice.data(), bytes.data() + at, std::size_t(got)) != 0)
            return false;
        at += std::size_t(got);
    }
    return true;
}

std::optional<std::tm> FileReplacement::ReplacedModificationTime() const
{
    struct stat status {};
    std::tm local{};
    if (!impl_->replaced || ::fstat(impl_->replaced.get(), &status) != 0 ||
        ::localtime_r(&status.st_mtime, &local) == nullptr)
        return std::nullopt;
    return local;
}

FileReplacement::Keeping FileReplacement::KeepReplacedAs(const std::string& fileName)
{
    if (RenameWithoutReplacing(impl_->folder.get(), impl_->ownName, fileName)) {
        impl_->ownNameHolds = false;
        return Keeping::kept;
    }
    return errno == EEXIST ? Keeping::nameTaken : Keeping::failed;
}

void FileReplacement::Restore() noexcept
{
    Impl& impl = *impl_;
    if (!impl.committed)
        return;
    if (impl.replaced)
        (void)ExchangeNames(impl.folder.get(), impl.ownName, impl.name);
    else
        (void)::renameat(impl.folder.get(), impl.name.c_str(), impl.folder.get(),
                         impl.ownName.c_str());
    impl.ownNameHolds = true;
    impl.committed = false;
}

} // namespace platform
