#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs an action in a child process under a restriction that the test process itself
// must not carry, and tells what the action threw.
struct ChildOutcome {
    bool finished = false;            // the child ran the action to its end
    std::optional<std::string> error; // the message of the Exception it threw
};

// As an unprivileged user, for whom file permissions hold (root ignores them).
ChildOutcome RunAsUnprivilegedUser(const std::function<void()>& action);
// With the largest file the process may write limited to `bytes`.
ChildOutcome RunWithFileSizeLimit(long bytes, const std::function<void()>& action);

// Ended by SIGALRM, and so not finished, when the action takes longer than `seconds`.
ChildOutcome RunWithDeadline(unsigned seconds, const std::function<void()>& action);
// Stopped in the action's first fdatasync, while this process runs `meanwhile`; an
// action that flushes nothing runs through.
ChildOutcome RunPausedAtFlush(const std::function<void()>& meanwhile,
                              const std::function<void()>& action);

// The uid and gid that RunAsUnprivilegedUser runs as.
unsigned UnprivilegedUid();
unsigned UnprivilegedGid();

// Holds an fcntl write lock on the file from another process for as long as it lives.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const std::string& path);
    ~WriteLockHolder();
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;
    bool Holds() const { return holds_; }

private:
    bool holds_ = false;
    int pid_ = -1;
    int release_ = -1;
};
