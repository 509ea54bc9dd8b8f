/*
 * Runs parts of a test in forked children, under another user, a size limit, a deadline or a
 * pause, and brings the result back through a pipe. The Run functions differ in the restriction
 * they hand to RunInChild, which forks, runs the action and parses the child's report. The
 * replacements for fdatasync, renameat2 and linkat consult file-level variables and otherwise
 * forward to the C library. A fork copies those variables, so a fault set beforehand also acts in
 * the child, while what the child changes stays there. The holder processes use the same pipes to
 * keep a file open or locked.
 */
#include "tests/support/linux/child_process.h"

#include "documents/errors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <grp.h>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

// On failure both ends come back empty, so callers need to test only one of them.
Pipe MakePipe(int flags)
{
    int ends[2];
    if (::pipe2(ends, flags) != 0)
        return {};
    return {platform::UniqueFd(ends[0]), platform::UniqueFd(ends[1])};
}

pid_t StartChild(const std::function<void()>& run)
{
    // A failed fork returns -1 to the caller here too, and ExitCodeOf accepts that value.
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    int code = 0;
    try {
        run();
    } catch (const std::exception& error) {
        // Standard error is unbuffered, so the message gets out although _exit flushes no streams.
        // _exit also keeps the child from returning into the test runner it was copied from.
        std::fprintf(stderr, "a child of the tests threw: %s\n", error.what());
        code = 125;
    } catch (...) {
        std::fprintf(stderr, "a child of the tests threw something that is no exception\n");
        code = 125;
    }
    ::_exit(code);
}

// Gives -1 for a child that was never started, could not be waited for, or was ended by a signal
// such as the one from alarm.
int ExitCodeOf(pid_t child)
{
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Set in a child that is to stop in its next fdatasync until the parent lets it go on.
int pauseReport = -1;
// Both are -1 except in a child of RunPausedAtFlush that has not flushed yet.
int pauseResume = -1;

// Runs `meanwhile` in this process while the child runs. Anything else the action throws
// ends the child unfinished, and is told on its error output.
ChildOutcome RunInChild(
    const std::function<void()>& restrict, const std::function<void()>& action,
    const std::function<void()>& meanwhile = [] {})
{
    Pipe channel = MakePipe();
    if (!channel.read)
        return {};
    const pid_t pid = StartChild([&] {
        channel.read.reset();
        restrict();
        std::string report = "done";
        try {
            action();
        } catch (const Exception& error) {
            // The report reads "error:STEP NUMBER MESSAGE", for instance "error:2 28 Cannot create
            // file a". The message goes last because it may hold spaces.
            const platform::Status& cause = error.Cause();
            report = "error:" + std::to_string(int(cause.FailedStep())) + ' ' +
                     std::to_string(cause.Error().value()) + ' ' + error.Message();
        }
        // A write that fails leaves the report empty, which the parent takes as unfinished.
        std::ignore = ::write(channel.write.get(), report.data(), report.size());
    });
    // While the parent held its own copy of the write end, the reading below would never see the
    // end of the pipe.
    channel.write.reset();
    meanwhile();
    std::string report;
    char buffer[512];
    // Reads to the end before waiting for the child, so that a long report cannot block the child
    // on a full pipe.
    for (ssize_t got; (got = ::read(channel.read.get(), buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(got));
    channel.read.reset();

    ChildOutcome outcome;
    // An action that threw our Exception counts as finished too: it reported and ended with 0.
    outcome.finished = ExitCodeOf(pid) == 0 && !report.empty();
    if (report.starts_with("error:")) {
        std::istringstream fields(report.substr(6));
        int step = 0;
        int error = 0;
        fields >> step >> error;
        // Skips just the one space that separates the number from the message.
        fields.ignore(1);
        outcome.error = std::string(std::istreambuf_iterator<char>(fields), {});
        outcome.cause = {platform::Step(step), std::error_code(error, std::system_category())};
    }
    return outcome;
}

} // namespace

// Stands in for the C library's for the whole test program, so that a delivery can be
// stopped between flushing its new copy and putting it in place, whichever code flushes.
extern "C" int fdatasync(int fd)
{
    // RTLD_NEXT finds the definition after this one in the search order; calling fdatasync by name
    // would come back here.
    static const auto flush = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    if (pauseReport >= 0) {
        char signal = 'p';
        std::ignore = ::write(pauseReport, &signal, 1);
        // Returns when a byte arrives or when the last write end is closed, which is how
        // RunPausedAtFlush resumes the child.
        std::ignore = ::read(pauseResume, &signal, 1);
        ::close(pauseReport);
        ::close(pauseResume);
        // Later flushes in the same child then pass without a pause.
        pauseReport = pauseResume = -1;
    }
    return flush(fd);
}

namespace {

// The fault in force, or null. There is room for one at a time: a constructor sets it, the
// destructor clears it.
RenameFault* renameFault = nullptr;

} // namespace

// Stands in for the C library's as fdatasync above does, failing the renames a
// RenameFault names.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags)
{
    static const auto rename =
        reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(
            ::dlsym(RTLD_NEXT, "renameat2"));
    // Only the target name is searched, and the part may stand anywhere in it.
    if (renameFault != nullptr &&
        std::string_view(to).find(renameFault->part) != std::string_view::npos) {
        // An error is reported without touching the files; zero lets the rename through.
        if (const int error = renameFault->Next(); error != 0) {
            errno = error;
            return -1;
        }
    }
    return rename(fromFolder, from, toFolder, to, flags);
}

// Fails each matching rename with the same error for as long as the object lives.
RenameFault::RenameFault(std::string namePart, int failure)
    : part(std::move(namePart)), errors{failure}, inTurn(false)
{
    renameFault = this;
}

// Gives each matching rename the next error, zero meaning success: with {EINVAL, 0, EBUSY} the
// first and third fail, and the second and all after the third go through.
RenameFault::RenameFault(std::string namePart, std::vector<int> errorsInTurn)
    : part(std::move(namePart)), errors(std::move(errorsInTurn)), inTurn(true)
{
    renameFault = this;
}

int RenameFault::Next()
{
    const std::size_t turn = std::size_t(attempts++);
    if (!inTurn)
        return errors.front();
    return turn < errors.size() ? errors[turn] : 0;
}

RenameFault::~RenameFault()
{
    renameFault = nullptr;
}

namespace {

BeforeNextLink* beforeNextLink = nullptr;

} // namespace

// Stands in for the C library's as fdatasync above does.
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    static const auto link = reinterpret_cast<int (*)(int, const char*, int, const char*, int)>(
        ::dlsym(RTLD_NEXT, "linkat"));
    if (beforeNextLink != nullptr && !beforeNextLink->ran) {
        // Set before the action runs, so that an action which itself makes a link does not start
        // itself again.
        beforeNextLink->ran = true;
        beforeNextLink->meanwhile();
    }
    return link(fromFolder, from, toFolder, to, flags);
}

BeforeNextLink::BeforeNextLink(std::function<void()> action) : meanwhile(std::move(action))
{
    beforeNextLink = this;
}

BeforeNextLink::~BeforeNextLink()
{
    beforeNextLink = nullptr;
}

unsigned UnprivilegedUid()
{
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

unsigned UnprivilegedGid()
{
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_gid : 65534;
}

ChildOutcome RunAsUser(unsigned uid, unsigned gid, const std::function<void()>& action)
{
    return RunInChild(
        [uid, gid] {
            if (::geteuid() != 0)
                return; // already bound by permissions
            // The groups go first: once the user is changed, the process no longer has the right
            // to change them. If a step fails the child ends without a report, so the action never
            // runs with root's rights.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(2);
        },
        action);
}

ChildOutcome RunAsUnprivilegedUser(const std::function<void()>& action)
{
    return RunAsUser(UnprivilegedUid(), UnprivilegedGid(), action);
}

ChildOutcome RunWithFileSizeLimit(long bytes, const std::function<void()>& action)
{
    return RunInChild(
        [bytes] {
            // Past the limit write() fails with EFBIG instead of killing the process.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit binds the child alone, and regular files alone, so the report still passes
            // through the pipe.
            const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(2);
        },
        action);
}

ChildOutcome RunWithDeadline(unsigned seconds, const std::function<void()>& action)
{
    // Unless the action handles it, SIGALRM ends the child, and the outcome is unfinished.
    return RunInChild([seconds] { ::alarm(seconds); }, action);
}

ChildOutcome RunPausedAtFlush(const std::function<void()>& meanwhile,
                              const std::function<void()>& action)
{
    Pipe report = MakePipe();
    Pipe resume = MakePipe();
    if (!report.read || !resume.read)
        return {};
    return RunInChild(
        [&] {
            // The child must drop its copy of the resume pipe's write end, or its wait in
            // fdatasync would not end when the parent closes the other.
            report.read.reset();
            resume.write.reset();
            // Ownership passes to the raw descriptors, which fdatasync closes after the pause.
            pauseReport = report.write.release();
            pauseResume = resume.read.release();
        },
        action,
        [&] {
            // With this copy closed, the read below returns 0 if the child ends without flushing,
            // and `meanwhile` is skipped instead of waited for in vain.
            report.write.reset();
            resume.read.reset();
            char paused = 0;
            if (::read(report.read.get(), &paused, 1) == 1)
                meanwhile();
            // Closing the pipe is itself the signal to go on; no byte is sent.
            resume.write.reset();
            report.read.reset();
        });
}

WriteLockHolder::WriteLockHolder(const std::string& path) : HolderProcess(path, true) {}

OpenFileHolder::OpenFileHolder(const std::string& path) : HolderProcess(path, false) {}

// Returns once the child has told whether it holds the file, so a test can rely on the state from
// then on.
HolderProcess::HolderProcess(const std::string& path, bool takeLock)
{
    Pipe locked = MakePipe();
    Pipe release = MakePipe();
    if (!locked.read || !release.read)
        return;
    pid_ = StartChild([&] {
        locked.read.reset();
        release.write.reset();
        const platform::UniqueFd file(::open(path.c_str(), O_RDWR));
        // Start and length stay zero, which covers the whole file however it grows. Such locks
        // belong to a process and never conflict within it, hence the separate child.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char ok = file && (!takeLock || ::fcntl(file.get(), F_SETLK, &lock) == 0) ? '1' : '0';
        std::ignore = ::write(locked.write.get(), &ok, 1);
        char ignored;
        // Blocks with the file still open until the destructor closes the other end.
        std::ignore = ::read(release.read.get(), &ignored, 1);
    });
    // If the child dies before it answers, the read below then ends and the answer stays '0'.
    locked.write.reset();
    release.read.reset();
    char ok = '0';
    std::ignore = ::read(locked.read.get(), &ok, 1);
    holds_ = ok == '1';
    release_ = std::move(release.write);
}

HolderProcess::~HolderProcess()
{
    // The pipe must be closed before the wait, or parent and child would wait for each other. The
    // file and its lock go when the child ends.
    release_.reset();
    ExitCodeOf(pid_);
}
