#include "platform/linux/office_lock.h"

#include "platform/linux/unique_fd.h"

#include <array>
#include <charconv>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kLockFields = 5; // name, system user, host, time, profile
constexpr std::size_t kHostField = 2;
constexpr off_t kLargestLockFile = 4096;

// The lock file's text, when a regular file of a lock file's size stands at its name.
std::optional<std::string> ReadLockFile(int folder, const std::string& fileName)
{
    const std::string lockName = ".~lock." + fileName + '#';
    const UniqueFd lock(::openat(folder, lockName.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!lock || ::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kLargestLockFile)
        return std::nullopt;
    std::string text(std::size_t(status.st_size), '\0');
    const ssize_t got = ::pread(lock.get(), text.data(), text.size(), 0);
    if (got < 0)
        return std::nullopt;
    text.resize(std::size_t(got));
    return text;
}

// LibreOffice writes one record: fields parted by commas and closed by a semicolon, in
// which a backslash escapes the next character.
std::optional<std::vector<std::string>> LockFields(std::string_view text)
{
    std::vector<std::string> fields(1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\\' && at + 1 < text.size())
            fields.back() += text[++at];
        else if (c == ',')
            fields.emplace_back();
        else if (c == ';')
            return at + 1 == text.size() && fields.size() == kLockFields
                       ? std::optional(std::move(fields))
                       : std::nullopt;
        else
            fields.back() += c;
    }
    return std::nullopt;
}

// LibreOffice may name this host by its full domain name.
bool IsThisHost(std::string_view host)
{
    std::array<char, HOST_NAME_MAX + 1> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return false;
    const std::string_view self(name.data());
    return host == self || (host.starts_with(self) && host[self.size()] == '.');
}

bool IsNumber(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// No interface tells who has a file open: each descriptor of each of this user's
// processes is looked up in /proc. The links are only examined, never opened.
bool IsOpenInAProcessOfThisUser(const struct stat& file)
{
    const UniqueDir processes(::opendir("/proc"));
    if (!processes)
        return false;
    const std::string self = std::to_string(::getpid());
    while (const dirent* process = ::readdir(processes.get())) {
        struct stat owner {};
        if (!IsNumber(process->d_name) || process->d_name == self ||
            ::fstatat(::dirfd(processes.get()), process->d_name, &owner, 0) != 0 ||
            owner.st_uid != ::getuid())
            continue;
        const std::string fdFolder = std::string("/proc/") + process->d_name + "/fd";
        const UniqueDir descriptors(::opendir(fdFolder.c_str()));
        if (!descriptors)
            continue;
        while (const dirent* descriptor = ::readdir(descriptors.get())) {
            struct stat opened {};
            if (::fstatat(::dirfd(descriptors.get()), descriptor->d_name, &opened, 0) == 0 &&
                opened.st_dev == file.st_dev && opened.st_ino == file.st_ino)
                return true;
        }
    }
    return false;
}

} // namespace

bool IsHeldByOffice(int folder, const std::string& fileName, const struct stat& file)
{
    const auto text = ReadLockFile(folder, fileName);
    const auto fields = text ? LockFields(*text) : std::nullopt;
    if (!fields)
        return false;
    return !IsThisHost((*fields)[kHostField]) || IsOpenInAProcessOfThisUser(file);
}

} // namespace platform
