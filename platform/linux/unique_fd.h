/*
 * Gives descriptors and directory streams one owner each, which closes them when destroyed; -1
 * marks an empty UniqueFd.
 */
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace platform {

// A file descriptor closed with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // Moving onto itself keeps the descriptor: release() sets fd_ to -1 before reset() tests
        // it, so nothing is closed.
        reset(other.release());
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// A folder's listing closed with its owner.
struct DirCloser {
    // unique_ptr skips this for null, so a failed opendir() never reaches closedir().
    void operator()(DIR* listing) const { ::closedir(listing); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

} // namespace platform
