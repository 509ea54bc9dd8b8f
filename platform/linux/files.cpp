#include "platform/files.h"

#include "platform/detail/temporary_name.h"
#include "platform/linux/office_lock.h"
#include "platform/linux/unique_fd.h"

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

using SharedFolder = std::shared_ptr<const UniqueFd>;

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

int ErrorOf(int result)
{
    return result == 0 ? 0 : errno;
}

bool IsMissingCall(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// What a rename that must not replace a file did: the error of the call that failed, or
// 0 once `to` names the file. With the link fallback the file can also be left under
// `from`, when the link was made but the old name could not be removed.
struct Renamed {
    int error = 0;
    bool fromStands = false;
};

// `from` is always one of the replacement's own hidden names, so that where a link has
// to stand in, removing it by name takes nothing of anyone else's.
Renamed RenameWithoutReplacing(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL)
        return {errno};
    // bindfs, ntfs-3g: a hard link refuses a taken name as well.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0)
        return {0, ::unlinkat(folder, from.c_str(), 0) != 0};
    if (!IsMissingCall(errno))
        return {errno};
    // exFAT, FAT: neither, so a look, then a plain rename; a file made at `to` between
    // the two would be replaced (the README says where).
    struct stat status {};
    if (::fstatat(folder, to.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return {EEXIST};
    if (errno != ENOENT)
        return {errno};
    return {ErrorOf(::renameat(folder, from.c_str(), folder, to.c_str()))};
}

int ExchangeNames(int folder, const std::string& first, const std::string& second)
{
    return ErrorOf(::renameat2(folder, first.c_str(), folder, second.c_str(), RENAME_EXCHANGE));
}

// A listing of its own, on a second descriptor of the folder, which it then owns. The
// two share one position in the folder, which an earlier listing left at its end.
UniqueDir ListFolder(int folder)
{
    UniqueFd listed(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    UniqueDir entries(listed ? ::fdopendir(listed.get()) : nullptr);
    if (entries) {
        (void)listed.release();
        ::rewinddir(entries.get());
    }
    return entries;
}

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const struct stat& status)
{
    return {status.st_dev, status.st_ino};
}

} // namespace

struct SetAsideFile::Impl {
    SharedFolder folder;
    std::string name;
    UniqueFd file;
};

SetAsideFile::SetAsideFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SetAsideFile::~SetAsideFile() = default;
SetAsideFile::SetAsideFile(SetAsideFile&&) noexcept = default;
SetAsideFile& SetAsideFile::operator=(SetAsideFile&&) noexcept = default;

namespace {

std::optional<SetAsideFile> OpenSetAside(const SharedFolder& folder, const std::string& name)
{
    UniqueFd file = OpenRegularFile(folder->get(), name);
    if (!file)
        return std::nullopt;
    return SetAsideFile(
        std::make_unique<SetAsideFile::Impl>(SetAsideFile::Impl{folder, name, std::move(file)}));
}

} // namespace

bool SetAsideFile::HoldsOnlyPartOf(std::span<const std::byte> document) const
{
    const int file = impl_->file.get();
    struct stat status {};
    if (::fstat(file, &status) != 0 || std::size_t(status.st_size) > document.size())
        return false;
    // Read in slices rather than mapped: another process may still shorten the file,
    // which would kill a process reading it through a mapping.
    std::array<std::byte, 32 * 1024> slice;
    const std::size_t size = std::size_t(status.st_size);
    for (std::size_t at = 0; at < size;) {
        const ssize_t got =
            ::pread(file, slice.data(), std::min(slice.size(), size - at), off_t(at));
        if (got <= 0 || std::memcmp(slice.data(), document.data() + at, std::size_t(got)) != 0)
            return false;
        at += std::size_t(got);
    }
    // Nothing was added behind what was read.
    return ::fstat(file, &status) == 0 && std::size_t(status.st_size) == size;
}

bool SetAsideFile::AlsoStandsInSight() const
{
    struct stat status {};
    // Not told by the link count, which FUSE file systems may report stale.
    if (::fstat(impl_->file.get(), &status) != 0)
        return false;
    const UniqueDir entries = ListFolder(impl_->folder->get());
    if (!entries)
        return false;
    while (const dirent* entry = ::readdir(entries.get())) {
        struct stat other {};
        if (entry->d_name[0] != '.' &&
            ::fstatat(impl_->folder->get(), entry->d_name, &other, AT_SYMLINK_NOFOLLOW) == 0 &&
            IdentityOf(other) == IdentityOf(status))
            return true;
    }
    return false;
}

std::optional<std::tm> SetAsideFile::ModificationTime() const
{
    struct stat status {};
    std::tm local{};
    if (::fstat(impl_->file.get(), &status) != 0 ||
        ::localtime_r(&status.st_mtime, &local) == nullptr)
        return std::nullopt;
    return local;
}

SetAsideFile::Keeping SetAsideFile::KeepAs(const std::string& fileName)
{
    const Renamed renamed = RenameWithoutReplacing(impl_->folder->get(), impl_->name, fileName);
    if (renamed.error != 0)
        return renamed.error == EEXIST ? Keeping::NameTaken : Keeping::Failed;
    // A hidden second name of the same file holds nothing that the kept one does not.
    if (renamed.fromStands)
        (void)::unlinkat(impl_->folder->get(), impl_->name.c_str(), 0);
    impl_->name = fileName;
    return Keeping::Kept;
}

void SetAsideFile::Drop() noexcept
{
    (void)::unlinkat(impl_->folder->get(), impl_->name.c_str(), 0);
}

void CreateFolder(const std::string& path) noexcept
{
    (void)::mkdir(path.c_str(), 0777);
}

struct FileReplacement::Impl {
    std::string folderPath; // empty when there is none
    std::string name;
    SharedFolder folder;
    UniqueFd fresh;
    std::string freshName;
    Identity freshIdentity;
    bool freshStands = false; // the new copy stands under freshName
    bool existed = false;     // a file stood at the path when it was opened
    bool committed = false;
    std::optional<SetAsideFile> replaced;

    int Folder() const { return folder->get(); }
    bool Create(mode_t mode, bool modeMatters);
    int Swap();
    int MoveAsideAndPlace();
    int Place();
};

FileReplacement::FileReplacement(const FilePlace& place) : impl_(std::make_unique<Impl>())
{
    impl_->folderPath = place.Folder();
    impl_->name = place.Name();
}

FileReplacement::~FileReplacement()
{
    if (impl_->freshStands)
        (void)::unlinkat(impl_->Folder(), impl_->freshName.c_str(), 0);
}

// Made with the bits the replaced file has, which the process's umask may narrow; only
// then are they set again, so that the umask is never touched.
bool FileReplacement::Impl::Create(mode_t mode, bool modeMatters)
{
    for (int attempt = 0; attempt < 100 && !fresh; ++attempt) {
        freshName = temporary::Fresh(name);
        fresh.reset(::openat(Folder(), freshName.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fresh && errno != EEXIST)
            return false;
    }
    if (!fresh)
        return false;
    freshStands = true;
    struct stat status {};
    if (::fstat(fresh.get(), &status) != 0)
        return false;
    freshIdentity = IdentityOf(status);
    return !modeMatters || (status.st_mode & 0777) == mode || ::fchmod(fresh.get(), mode) == 0;
}

bool FileReplacement::Open()
{
    Impl& impl = *impl_;
    if (impl.folderPath.empty())
        return false;
    // The folder itself may be a link to one the user chose.
    UniqueFd folder(::open(impl.folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return false;
    impl.folder = std::make_shared<const UniqueFd>(std::move(folder));

    struct stat status {};
    if (::fstatat(impl.Folder(), impl.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && impl.Create(0666, false);
    impl.existed = true;
    // A read-only file is not bypassed by the rename, as the folder alone would allow.
    return S_ISREG(status.st_mode) && !IsHeldOpen(impl.Folder(), impl.name, status) &&
           ::faccessat(impl.Folder(), impl.name.c_str(), W_OK, AT_EACCESS) == 0 &&
           impl.Create(status.st_mode & 0777, true);
}

std::vector<SetAsideFile> FileReplacement::Leftovers() const
{
    std::vector<SetAsideFile> leftovers;
    if (!impl_->folder)
        return leftovers;
    const UniqueDir entries = ListFolder(impl_->Folder());
    if (!entries)
        return leftovers;
    while (const dirent* entry = ::readdir(entries.get()))
        if (temporary::IsLeftOver(entry->d_name, impl_->name))
            if (auto leftover = OpenSetAside(impl_->folder, entry->d_name))
                leftovers.push_back(std::move(*leftover));
    return leftovers;
}

bool FileReplacement::Write(std::span<const std::byte> bytes)
{
    return ::write(impl_->fresh.get(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// Each returns the error of the call that failed, or 0.

// Where a file stood: the new copy and the file exchange names in one step.
int FileReplacement::Impl::Swap()
{
    const int error = ExchangeNames(Folder(), freshName, name);
    if (error == EINVAL)
        return MoveAsideAndPlace();
    if (error != 0)
        return error;
    freshStands = false;
    replaced = OpenSetAside(folder, freshName);
    if (replaced) {
        committed = true;
        return 0;
    }
    // Whatever took the file's place since Open goes back as it was.
    if (ExchangeNames(Folder(), freshName, name) == 0)
        freshStands = true;
    return EINVAL;
}

// Where the file system cannot exchange names: the file goes aside under a name of our
// own, by a rename that moves whatever stands at the name at that moment, and the new
// copy comes in without replacing anything. A save that comes in the moment the name
// stands empty keeps the name, and the file set aside is kept or dropped as after a swap.
int FileReplacement::Impl::MoveAsideAndPlace()
{
    const std::string aside = temporary::Fresh(name);
    // The name is fresh and hidden: a plain rename can replace nothing but our own.
    if (::renameat(Folder(), name.c_str(), Folder(), aside.c_str()) != 0)
        return errno;
    replaced = OpenSetAside(folder, aside);
    if (!replaced) {
        (void)RenameWithoutReplacing(Folder(), aside, name);
        return EINVAL;
    }
    return Place();
}

// Where no file stood: the new copy takes the name unless a file has come meanwhile.
int FileReplacement::Impl::Place()
{
    const Renamed renamed = RenameWithoutReplacing(Folder(), freshName, name);
    if (renamed.error == 0) {
        freshStands = renamed.fromStands; // a second name of the new copy, removed at the end
        committed = true;
    }
    return renamed.error;
}

bool FileReplacement::Commit()
{
    Impl& impl = *impl_;
    // Flushed first, so that the name never points at a copy the disk does not hold yet.
    if (::fdatasync(impl.fresh.get()) != 0)
        return false;
    impl.fresh.reset();
    const int error = impl.existed ? impl.Swap() : impl.Place();
    // The file may have come or gone since Open; then the other way is tried once.
    if (error == (impl.existed ? ENOENT : EEXIST) && !impl.replaced)
        (void)(impl.existed ? impl.Place() : impl.Swap());
    return impl.committed;
}

SetAsideFile* FileReplacement::Replaced()
{
    return impl_->replaced ? &*impl_->replaced : nullptr;
}

bool FileReplacement::Restore() noexcept
{
    Impl& impl = *impl_;
    if (!impl.committed || !impl.replaced)
        return false;
    const std::string aside = impl.replaced->impl_->name;
    if (ExchangeNames(impl.Folder(), aside, impl.name) != 0)
        return false;
    impl.committed = false;
    impl.replaced.reset();
    impl.freshName = aside;
    struct stat status {};
    impl.freshStands = ::fstatat(impl.Folder(), aside.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                       IdentityOf(status) == impl.freshIdentity;
    if (impl.freshStands)
        return true;
    impl.replaced = OpenSetAside(impl.folder, aside);
    return false;
}

} // namespace platform
