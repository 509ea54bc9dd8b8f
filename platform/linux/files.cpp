#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString ToQString(const std::string& path)
{
    return QString::fromStdString(path);
}

// Word processors here take no exclusive lock, and a rename succeeds under an open
// document. LibreOffice marks a document it has open with a lock file beside it.
bool HasOfficeLockFile(const QFileInfo& file)
{
    return QFileInfo::exists(
        file.dir().filePath(QStringLiteral(".~lock.") + file.fileName() + QLatin1Char('#')));
}

// ...and, where its launcher enables file locking, with an advisory write lock.
bool IsWriteLockedByAnotherProcess(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_RDLCK; // conflicts with write locks only
    probe.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

bool IsHeldOpen(const std::string& path)
{
    const QFileInfo file(ToQString(path));
    return file.exists() && (HasOfficeLockFile(file) || IsWriteLockedByAnotherProcess(path));
}

} // namespace

void CreateFolder(const std::string& path) noexcept
{
    (void)::mkdir(path.c_str(), 0777);
}

struct FileReplacement::Impl {
    explicit Impl(const std::string& target) : path(target), file(ToQString(target)) {}
    std::string path;
    QSaveFile file;
};

FileReplacement::FileReplacement(const std::string& path) : impl_(std::make_unique<Impl>(path)) {}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::Open()
{
    // QSaveFile refuses a target that is not writable itself, so the rename cannot
    // bypass a read-only file; it keeps the target's permissions on the new copy.
    return !IsHeldOpen(impl_->path) &&
           impl_->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool FileReplacement::Write(std::span<const std::byte> bytes)
{
    const auto size = qint64(bytes.size());
    return impl_->file.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

bool FileReplacement::Commit()
{
    return impl_->file.commit();
}

std::optional<bool> FileHoldsBytes(const std::string& path, std::span<const std::byte> bytes)
{
    QFile file(ToQString(path));
    if (!file.exists())
        return std::nullopt;
    if (file.size() != qint64(bytes.size()) || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = file.readAll();
    return contents.size() == qsizetype(bytes.size()) &&
           std::memcmp(contents.constData(), bytes.data(), bytes.size()) == 0;
}

std::optional<std::tm> LocalModificationTime(const std::string& path)
{
    struct stat status {};
    std::tm local{};
    if (::stat(path.c_str(), &status) != 0 || ::localtime_r(&status.st_mtime, &local) == nullptr)
        return std::nullopt;
    return local;
}

bool KeepCopy(const std::string& path, const std::string& copyPath)
{
    // A hard link keeps the earlier contents without copying them and, like QFile::copy
    // below, never replaces a file that is there already.
    if (::link(path.c_str(), copyPath.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return QFile::copy(ToQString(path), ToQString(copyPath));
}

void RemoveFile(const std::string& path) noexcept
{
    (void)::unlink(path.c_str());
}

} // namespace platform
