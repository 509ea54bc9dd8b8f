#include "platform/files.h"

#include "platform/detail/temporary_name.h"
#include "platform/linux/office_lock.h"
#include "platform/linux/unique_fd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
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

struct Name {
    int folder;
    const std::string& name;
};

// `from` is always one of the replacement's own names, so that where a link has to stand
// in, removing it by name takes nothing of anyone else's.
Renamed RenameWithoutReplacing(Name from, Name to)
{
    const char* fromName = from.name.c_str();
    const char* toName = to.name.c_str();
    if (::renameat2(from.folder, fromName, to.folder, toName, RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL)
        return {errno};
    // bindfs, ntfs-3g: a hard link refuses a taken name as well.
    if (::linkat(from.folder, fromName, to.folder, toName, 0) == 0)
        return {0, ::unlinkat(from.folder, fromName, 0) != 0};
    if (!IsMissingCall(errno))
        return {errno};
    // exFAT, FAT: neither, so a look, then a plain rename; a file made at `to` between
    // the two would be replaced (the README says where).
    struct stat status {};
    if (::fstatat(to.folder, toName, &status, AT_SYMLINK_NOFOLLOW) == 0)
        return {EEXIST};
    if (errno != ENOENT)
        return {errno};
    return {ErrorOf(::renameat(from.folder, fromName, to.folder, toName))};
}

int ExchangeNames(Name first, Name second)
{
    return ErrorOf(::renameat2(first.folder, first.name.c_str(), second.folder, second.name.c_str(),
                               RENAME_EXCHANGE));
}

// A folder that cannot be synced at all (EINVAL) keeps what the file system gives it.
int SyncFolder(int folder)
{
    const int error = ErrorOf(::fsync(folder));
    return error == EINVAL ? 0 : error;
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

std::optional<Identity> IdentityOf(int file)
{
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return std::nullopt;
    return IdentityOf(status);
}

std::optional<Identity> IdentityAt(Name at)
{
    struct stat status {};
    if (::fstatat(at.folder, at.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return IdentityOf(status);
}

// Every delivery locks the files it works on, for as long as it holds them open; a file
// whose lock is free was left by one that ended. The lock belongs to the open file, so
// that a second descriptor of the same process does not share it.
bool Lock(int file)
{
    return ::flock(file, LOCK_EX | LOCK_NB) == 0;
}

// Once a new copy stands at the document's name it is no longer this delivery's to
// guard: another delivery that swaps it out at once must find it free to judge.
void Unlock(int file)
{
    (void)::flock(file, LOCK_UN);
}

// The regular file at the name, held open and locked, once no other delivery holds it
// and the name still holds it.
UniqueFd OpenLocked(Name at)
{
    UniqueFd file = OpenRegularFile(at.folder, at.name);
    if (file &&
        (!Lock(file.get()) || !IdentityOf(file.get()) || IdentityAt(at) != IdentityOf(file.get())))
        file.reset();
    return file;
}

// Whether a rename from one folder to another reaches the disk in one step: on a
// journalling file system, or on one that keeps nothing on a disk. On exFAT, FAT, NTFS
// and FUSE file systems the two folders' halves of it may reach the disk apart, and a
// power cut between them would leave a file under no name, or under two.
bool MovesBetweenFoldersInOneStep(int folder)
{
    static constexpr decltype(statfs::f_type) kInOneStep[] = {
        0xEF53,     // ext2, ext3, ext4
        0x9123683E, // btrfs
        0x58465342, // xfs
        0xF2F52010, // f2fs
        0x01021994, // tmpfs
        0x794C7630, // overlayfs
    };
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 &&
           std::ranges::find(kInOneStep, system.f_type) != std::end(kInOneStep);
}

// The folder of the replacements' own in the document folder, made if it is missing; a
// link there is not followed. Another delivery that found it empty may remove it between
// the two calls. `error` is that of the last call that failed.
UniqueFd OpenOwnFolder(int documents, int& error)
{
    const std::string name(temporary::kFolder);
    UniqueFd folder;
    for (int attempt = 0; attempt < 100 && !folder; ++attempt) {
        (void)::mkdirat(documents, name.c_str(), 0777);
        const int opened =
            ::openat(documents, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        error = opened < 0 ? errno : 0;
        folder.reset(opened);
        if (!folder && error != ENOENT)
            break;
    }
    return folder;
}

Status Failed(Step step, int error)
{
    return Status::System(step, error);
}

// What opening anything but a regular file to write it, without following or waiting,
// would answer.
int NotRegularError(mode_t mode)
{
    if (S_ISLNK(mode))
        return ELOOP;
    return S_ISDIR(mode) ? EISDIR : ENXIO;
}

} // namespace

struct SetAsideFile::Impl {
    SharedFolder folder; // where it stands
    SharedFolder documents;
    std::string name;
    UniqueFd file; // locked

    Name At() const { return {folder->get(), name}; }
    bool StillAt() const { return IdentityAt(At()) == IdentityOf(file.get()); }
};

SetAsideFile::SetAsideFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SetAsideFile::~SetAsideFile() = default;
SetAsideFile::SetAsideFile(SetAsideFile&&) noexcept = default;
SetAsideFile& SetAsideFile::operator=(SetAsideFile&&) noexcept = default;

namespace {

SetAsideFile SetAside(const SharedFolder& own, const SharedFolder& documents, std::string name,
                      UniqueFd file)
{
    return SetAsideFile(std::make_unique<SetAsideFile::Impl>(
        SetAsideFile::Impl{own, documents, std::move(name), std::move(file)}));
}

// Moved to a name of this delivery's own before it is judged, so that what is removed
// or kept later is only ever what this delivery looked at; the name keeps its mark.
std::optional<SetAsideFile> Claim(const SharedFolder& own, const SharedFolder& documents,
                                  const std::string& name, std::string_view fileName)
{
    UniqueFd file = OpenLocked({own->get(), name});
    if (!file)
        return std::nullopt;
    std::string claimed;
    Renamed renamed{EEXIST};
    for (int attempt = 0; attempt < 100 && renamed.error == EEXIST; ++attempt) {
        claimed = temporary::Fresh(fileName, temporary::IsNewCopy(name));
        renamed = RenameWithoutReplacing({own->get(), name}, {own->get(), claimed});
    }
    if (renamed.error != 0)
        return std::nullopt;
    if (renamed.fromStands)
        (void)::unlinkat(own->get(), name.c_str(), 0);
    // Whatever came to the name between the look and the move is what was claimed.
    if (IdentityAt({own->get(), claimed}) != IdentityOf(file.get()))
        file = OpenLocked({own->get(), claimed});
    if (!file)
        return std::nullopt;
    return SetAside(own, documents, std::move(claimed), std::move(file));
}

} // namespace

bool SetAsideFile::Holds(std::span<const std::byte> document) const
{
    const int file = impl_->file.get();
    struct stat status {};
    if (::fstat(file, &status) != 0 || std::size_t(status.st_size) != document.size())
        return false;
    // Read in slices rather than mapped: another process may still shorten the file,
    // which would kill a process reading it through a mapping.
    std::array<std::byte, 32 * 1024> slice;
    for (std::size_t at = 0; at < document.size();) {
        const ssize_t got =
            ::pread(file, slice.data(), std::min(slice.size(), document.size() - at), off_t(at));
        if (got <= 0 || std::memcmp(slice.data(), document.data() + at, std::size_t(got)) != 0)
            return false;
        at += std::size_t(got);
    }
    // Nothing was added behind what was read.
    return ::fstat(file, &status) == 0 && std::size_t(status.st_size) == document.size();
}

bool SetAsideFile::IsNewCopy() const
{
    return temporary::IsNewCopy(impl_->name);
}

bool SetAsideFile::AlsoStandsInSight() const
{
    struct stat status {};
    // Only a file with a second name is looked for, which spares listing the folder. The
    // count is only a hint, which FUSE file systems may report stale, so that the names
    // themselves are compared.
    if (::fstat(impl_->file.get(), &status) != 0 || status.st_nlink < 2)
        return false;
    const int documents = impl_->documents->get();
    const UniqueDir entries = ListFolder(documents);
    if (!entries)
        return false;
    while (const dirent* entry = ::readdir(entries.get())) {
        struct stat other {};
        if (entry->d_name[0] != '.' &&
            ::fstatat(documents, entry->d_name, &other, AT_SYMLINK_NOFOLLOW) == 0 &&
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

Status SetAsideFile::KeepAs(const std::string& fileName)
{
    Impl& impl = *impl_;
    if (!impl.StillAt())
        return Failed(Step::KeepReplaced, ENOENT);
    const Renamed renamed = RenameWithoutReplacing(impl.At(), {impl.documents->get(), fileName});
    if (renamed.error != 0)
        return Failed(Step::KeepReplaced, renamed.error);
    // A hidden second name of the same file holds nothing that the kept one does not.
    if (renamed.fromStands)
        (void)::unlinkat(impl.folder->get(), impl.name.c_str(), 0);
    impl.folder = impl.documents;
    impl.name = fileName;
    // Kept only once the name is on the disk.
    if (const int error = SyncFolder(impl.documents->get()))
        return Failed(Step::KeepReplaced, error);
    return {};
}

void SetAsideFile::Drop() noexcept
{
    if (impl_->StillAt())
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
    SharedFolder own; // the replacements' own folder in it, or the folder itself
    UniqueFd fresh;   // locked until the end
    std::string freshName;
    bool freshStands = false; // the new copy stands under freshName in `own`
    bool existed = false;     // a file stood at the path when it was opened
    bool committed = false;
    std::optional<SetAsideFile> replaced;

    int Folder() const { return folder->get(); }
    int Own() const { return own->get(); }
    Name Target() const { return {Folder(), name}; }
    Name FreshAt() const { return {Own(), freshName}; }
    Status Create(mode_t mode, bool modeMatters);
    int Unmark();
    int Swap();
    int MoveAsideAndPlace();
    int Place();
};

FileReplacement::FileReplacement(const FilePlace& place) : impl_(std::make_unique<Impl>())
{
    impl_->folderPath = place.Folder();
    impl_->name = place.Name();
}

// The folder of the replacements' own goes when nothing is left in it.
FileReplacement::~FileReplacement()
{
    if (impl_->freshStands)
        (void)::unlinkat(impl_->Own(), impl_->freshName.c_str(), 0);
    impl_->replaced.reset();
    if (impl_->own && impl_->own != impl_->folder)
        (void)::unlinkat(impl_->Folder(), std::string(temporary::kFolder).c_str(), AT_REMOVEDIR);
}

// Made with the bits the replaced file has, which the process's umask may narrow; only
// then are they set again, so that the umask is never touched. It carries the mark of a
// new copy until every byte of it is on the disk.
Status FileReplacement::Impl::Create(mode_t mode, bool modeMatters)
{
    const bool ownFolder = MovesBetweenFoldersInOneStep(Folder());
    if (!ownFolder)
        own = folder;
    int error = 0;
    for (int attempt = 0; attempt < 100 && !fresh; ++attempt) {
        if (ownFolder && (!own || attempt > 0)) {
            UniqueFd opened = OpenOwnFolder(Folder(), error);
            if (!opened)
                return Failed(Step::CreateCopy, error);
            own = std::make_shared<const UniqueFd>(std::move(opened));
        }
        freshName = temporary::Fresh(name, true);
        const int created = ::openat(Own(), freshName.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        error = created < 0 ? errno : 0;
        fresh.reset(created);
        // The folder may have gone with another delivery that found it empty; a new copy
        // that another delivery locked first is left to it, which drops it, and may
        // already have dropped it by the time the lock is free.
        if (!fresh && error != EEXIST && error != ENOENT)
            return Failed(Step::CreateCopy, error);
        if (fresh && (!Lock(fresh.get()) || IdentityAt(FreshAt()) != IdentityOf(fresh.get()))) {
            error = EWOULDBLOCK;
            fresh.reset();
        }
    }
    if (!fresh)
        return Failed(Step::CreateCopy, error);
    freshStands = true;
    struct stat status {};
    if (::fstat(fresh.get(), &status) != 0)
        return Failed(Step::CreateCopy, errno);
    if (modeMatters && (status.st_mode & 0777) != mode && ::fchmod(fresh.get(), mode) != 0)
        return Failed(Step::CreateCopy, errno);
    return {};
}

Status FileReplacement::Open()
{
    Impl& impl = *impl_;
    if (impl.folderPath.empty())
        return Failed(Step::OpenFolder, ENOENT);
    // The folder itself may be a link to one the user chose.
    UniqueFd folder(::open(impl.folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return Failed(Step::OpenFolder, errno);
    impl.folder = std::make_shared<const UniqueFd>(std::move(folder));

    struct stat status {};
    if (::fstatat(impl.Folder(), impl.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        return error == ENOENT ? impl.Create(0666, false) : Failed(Step::CheckFile, error);
    }
    impl.existed = true;
    if (!S_ISREG(status.st_mode))
        return Failed(Step::CheckFile, NotRegularError(status.st_mode));
    if (IsHeldOpen(impl.Folder(), impl.name, status))
        return Failed(Step::CheckFile, EWOULDBLOCK);
    // A read-only file is not bypassed by the rename, as the folder alone would allow.
    if (::faccessat(impl.Folder(), impl.name.c_str(), W_OK, AT_EACCESS) != 0)
        return Failed(Step::CheckFile, errno);
    return impl.Create(status.st_mode & 0777, true);
}

std::vector<SetAsideFile> FileReplacement::Leftovers() const
{
    std::vector<SetAsideFile> leftovers;
    if (!impl_->own)
        return leftovers;
    const UniqueDir entries = ListFolder(impl_->Own());
    if (!entries)
        return leftovers;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries.get()))
        if (temporary::IsReplacementsOwn(entry->d_name, impl_->name) &&
            entry->d_name != impl_->freshName)
            names.emplace_back(entry->d_name);
    // Claimed once the listing is done, so that no claimed name is listed again.
    for (const std::string& name : names)
        if (auto leftover = Claim(impl_->own, impl_->folder, name, impl_->name))
            leftovers.push_back(std::move(*leftover));
    return leftovers;
}

Status FileReplacement::Write(std::span<const std::byte> bytes)
{
    const ssize_t written = ::write(impl_->fresh.get(), bytes.data(), bytes.size());
    if (written < 0)
        return Failed(Step::Write, errno);
    if (std::size_t(written) != bytes.size())
        return {Step::WriteCutShort, {}};
    return {};
}

// Each returns the error of the call that failed, or 0.

// Before its name can come to hold the user's copy, the new copy, now on the disk, loses
// the mark.
int FileReplacement::Impl::Unmark()
{
    if (!temporary::IsNewCopy(freshName))
        return 0;
    std::string unmarked = freshName.substr(0, freshName.size() - temporary::kNewCopyMark.size());
    // Both names are this delivery's own: a plain rename can replace nothing but our own.
    const int error = ErrorOf(::renameat(Own(), freshName.c_str(), Own(), unmarked.c_str()));
    if (error == 0)
        freshName = std::move(unmarked);
    return error;
}

// Where a file stood: the new copy and the file exchange names in one step.
int FileReplacement::Impl::Swap()
{
    if (const int error = Unmark())
        return error;
    const int error = ExchangeNames(FreshAt(), Target());
    if (error == EINVAL)
        return MoveAsideAndPlace();
    if (error != 0)
        return error;
    freshStands = false;
    committed = true;
    Unlock(fresh.get());
    // Another delivery that put its new copy in moments before lets go of it at once, and
    // one that claims a file moves it away at once: either is waited for, briefly.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (UniqueFd file = OpenLocked(FreshAt())) {
            replaced = SetAside(own, folder, freshName, std::move(file));
            return 0;
        }
        struct stat status {};
        if (::fstatat(Own(), freshName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gone, or still locked: another delivery has claimed it, and settles it.
    struct stat status {};
    if (::fstatat(Own(), freshName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISREG(status.st_mode))
        return 0;
    // Whatever else took the file's place since Open goes back as it was.
    committed = false;
    if (ExchangeNames(FreshAt(), Target()) == 0)
        freshStands = true;
    return EINVAL;
}

// Where the file system cannot exchange names: the file goes aside under a name of our
// own, by a rename that moves whatever stands at the name at that moment, and the new
// copy comes in without replacing anything. A save that comes in the moment the name
// stands empty keeps the name, and the file set aside is kept or dropped as after a swap.
int FileReplacement::Impl::MoveAsideAndPlace()
{
    const std::string aside = temporary::Fresh(name, false);
    // The name is fresh and our own: a plain rename can replace nothing but our own.
    if (::renameat(Folder(), name.c_str(), Own(), aside.c_str()) != 0)
        return errno;
    UniqueFd file = OpenLocked({Own(), aside});
    if (!file) {
        (void)RenameWithoutReplacing({Own(), aside}, Target());
        return EINVAL;
    }
    replaced = SetAside(own, folder, aside, std::move(file));
    // On the disk before the name can come to hold another file, so that a power cut
    // leaves the file under one of its names.
    if (const int error = SyncFolder(Own()))
        return error;
    return Place();
}

// Where no file stood: the new copy takes the name unless a file has come meanwhile.
int FileReplacement::Impl::Place()
{
    const Renamed renamed = RenameWithoutReplacing(FreshAt(), Target());
    if (renamed.error == 0) {
        freshStands = renamed.fromStands; // a second name of the new copy, removed at the end
        committed = true;
        Unlock(fresh.get());
    }
    return renamed.error;
}

Status FileReplacement::Commit()
{
    Impl& impl = *impl_;
    // Flushed first, so that the name never points at a copy the disk does not hold yet.
    if (::fdatasync(impl.fresh.get()) != 0)
        return Failed(Step::Flush, errno);
    int error = impl.existed ? impl.Swap() : impl.Place();
    // The file may have come or gone since Open; then the other way is tried once.
    if (error == (impl.existed ? ENOENT : EEXIST) && !impl.replaced)
        error = impl.existed ? impl.Place() : impl.Swap();
    if (!impl.committed)
        return Failed(Step::Replace, error);
    // Done only once the new names are on the disk: the document's, then its own folder's,
    // where the copy taken aside now stands.
    if (const int synced = SyncFolder(impl.Folder()))
        return Failed(Step::SyncFolder, synced);
    if (const int synced = impl.replaced ? SyncFolder(impl.Own()) : 0)
        return Failed(Step::SyncFolder, synced);
    return {};
}

SetAsideFile* FileReplacement::Replaced()
{
    return impl_->replaced ? &*impl_->replaced : nullptr;
}

bool FileReplacement::Restore() noexcept
{
    Impl& impl = *impl_;
    if (!impl.committed || !impl.replaced || !impl.replaced->impl_->StillAt() ||
        impl.replaced->impl_->folder != impl.own)
        return false;
    const std::string aside = impl.replaced->impl_->name;
    if (ExchangeNames({impl.Own(), aside}, impl.Target()) != 0)
        return false;
    impl.committed = false;
    impl.replaced.reset();
    impl.freshName = aside;
    impl.freshStands =
        Lock(impl.fresh.get()) && IdentityAt(impl.FreshAt()) == IdentityOf(impl.fresh.get());
    if (impl.freshStands)
        return true;
    if (UniqueFd file = OpenLocked(impl.FreshAt()))
        impl.replaced = SetAside(impl.own, impl.folder, aside, std::move(file));
    return false;
}

} // namespace platform
