#pragma once

#include "platform/linux/unique_fd.h"
#include "platform/status.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Both ends of a pipe, each closed with its owner; both empty where the system gives
// none.
struct Pipe {
    platform::UniqueFd read, write;
};
Pipe MakePipe(int flags = 0);

// Runs `run` in a child process that ends with it, whatever it throws, so that a child
// never goes back to run the rest of the tests. Returns the child's pid, or -1.
pid_t StartChild(const std::function<void()>& run);
// The exit code of the child, once it has ended; -1 where a signal ended it.
int ExitCodeOf(pid_t child);

// Runs an action in a child process under a restriction that the test process itself
// must not carry, and tells what the action threw.
struct ChildOutcome {
    bool finished = false;            // the child ran the action to its end, or to an Exception
    std::optional<std::string> error; // the message of the Exception it threw
    platform::Status cause;           // and its cause
};

// As an unprivileged user, for whom file permissions hold (root ignores them).
ChildOutcome RunAsUnprivilegedUser(const std::function<void()>& action);
// As the user and group given, whether or not the password database knows them.
ChildOutcome RunAsUser(unsigned uid, unsigned gid, const std::function<void()>& action);
// With the largest file the process may write limited to `bytes`.
ChildOutcome RunWithFileSizeLimit(long bytes, const std::function<void()>& action);

// Ended by SIGALRM, and so not finished, when the action takes longer than `seconds`.
ChildOutcome RunWithDeadline(unsigned seconds, const std::function<void()>& action);
// Stopped in the action's first fdatasync, while this process runs `meanwhile`; an
// action that flushes nothing runs through.
ChildOutcome RunPausedAtFlush(const std::function<void()>& meanwhile,
                              const std::function<void()>& action);

// While it lives, every rename of this process to a name that contains `part` fails
// with `error`, as it would on a device that is full or failing; or, given a list, the
// renames fail in turn with its errors (0 lets one through) and then go through.
struct RenameFault {
    RenameFault(std::string part, int error);
    RenameFault(std::string part, std::vector<int> errorsInTurn);
    ~RenameFault();
    RenameFault(const RenameFault&) = delete;
    RenameFault& operator=(const RenameFault&) = delete;
    // The error for the next rename it names, 0 for none.
    int Next();
    const std::string part;
    const std::vector<int> errors;
    const bool inTurn;
    int attempts = 0;
};

// While it lives, `meanwhile` runs once, just before this process next makes a hard link,
// as another process acting between two of a delivery's steps would.
struct BeforeNextLink {
    explicit BeforeNextLink(std::function<void()> meanwhile);
    ~BeforeNextLink();
    BeforeNextLink(const BeforeNextLink&) = delete;
    BeforeNextLink& operator=(const BeforeNextLink&) = delete;
    std::function<void()> meanwhile;
    bool ran = false;
};

// The uid and gid that RunAsUnprivilegedUser runs as.
unsigned UnprivilegedUid();
unsigned UnprivilegedGid();

// Another process that has the file open for reading and writing for as long as this
// lives.
class HolderProcess {
public:
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;
    bool Holds() const { return holds_; }

protected:
    HolderProcess(const std::string& path, bool takeLock);
    ~HolderProcess();

private:
    bool holds_ = false;
    pid_t pid_ = -1;
    platform::UniqueFd release_;
};

// ...holding an fcntl write lock on it,
class WriteLockHolder : public HolderProcess {
public:
    explicit WriteLockHolder(const std::string& path);
};

// ...or no lock at all, as LibreOffice does.
class OpenFileHolder : public HolderProcess {
public:
    explicit OpenFileHolder(const std::string& path);
};
