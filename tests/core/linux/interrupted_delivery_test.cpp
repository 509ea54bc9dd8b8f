// A delivery stopped at each of the calls it makes, as a power cut, a crash or the end of
// the session would stop it, and what the next delivery makes of what it left.
#include "tests/support/linux/child_process.h"
#include "tests/support/linux/mounted_folder.h"
#include "tests/support/linux/scratch_delivery.h"

#include "tests/support/delivery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// One call of the delivery: the system call's name and which of its calls in the
// process it is, as strace counts them for injection.
struct Call {
    std::string name;
    int occurrence;
    std::string Where() const { return name + " #" + std::to_string(occurrence); }
};

int RunProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

const std::string kDeliverOne = TAMBLOR_DELIVER_ONE;
constexpr const char* kButton = "Button28";

// strace, with what it runs told that LeakSanitizer, where the build has it, cannot stop
// the threads of a process that is being traced, and that a library preloaded before
// the sanitizer's is meant.
std::vector<std::string> Traced(std::vector<std::string> options)
{
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    options.insert(options.begin(), {"strace", "-qq", "-E",
                                     std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                                         ":detect_leaks=0:verify_asan_link_order=0"});
    options.insert(options.end(), {kDeliverOne, kButton});
    return options;
}

// Every call of the file system that one delivery makes, from the trace of a real one.
std::vector<Call> CallsOfOneDelivery(const fs::path& log)
{
    const int status = RunProgram(Traced({"-o", log.string(), "-e", "trace=%file,%desc"}));
    EXPECT_EQ(status, 0);
    std::ifstream trace(log);
    std::map<std::string, int> seen;
    std::vector<Call> calls;
    bool delivering = false;
    for (std::string line; std::getline(trace, line);) {
        const auto parenthesis = line.find('(');
        if (parenthesis == std::string::npos || line.starts_with("+++") || line.starts_with("---"))
            continue;
        const std::string name = line.substr(0, parenthesis);
        const int occurrence = ++seen[name];
        if (delivering && name != "exit_group")
            calls.push_back({name, occurrence});
        delivering = delivering || line.find("tamblor-delivery-begins") != std::string::npos;
    }
    return calls;
}

// On the file system the tests run on, and on those that lack the calls it prefers.
class InterruptedDelivery : public ScratchDelivery<::testing::TestWithParam<std::string>> {
protected:
    MountedFolder disk{GetParam(), home.Root()};
    const std::string carried = ReadText(CarriedDocumentPath(order.fileName));
    const std::string edit = EditedInTheMiddle(carried);

    void SetUp() override
    {
        if (disk.Path().empty())
            GTEST_SKIP() << disk.Failure();
        fs::create_directory_symlink(disk.Path(), home.Folder());
    }

    void StartWithTheUsersEdit()
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(home.Folder()))
            fs::remove_all(entry.path());
        std::ofstream(PathOf(order), std::ios::binary) << edit;
    }

    // What stands in the folder, each file by what it holds.
    std::string Summary() const
    {
        return ::Summary(home.Folder(), home.FolderContents(), edit, carried);
    }

    // From the user's edit, a delivery sent the signal on entering the call.
    int DeliverSignalledAt(const Call& call, const std::string& signal)
    {
        StartWithTheUsersEdit();
        return RunProgram(Traced({"-o", "/dev/null", "-e",
                                  "inject=" + call.name + ":signal=" + signal +
                                      ":when=" + std::to_string(call.occurrence)}));
    }

    // The user's edit stands in sight, once, the document's name holds a whole copy,
    // nothing is torn and nothing hidden is left.
    void ExpectNothingLost(const std::string& at, bool documentDelivered)
    {
        int editsInSight = 0;
        for (const std::string& name : home.FolderContents()) {
            const std::string text = ReadText(home.Folder() / Utf8Path(name));
            EXPECT_FALSE(name.starts_with('.')) << at << ": " << name << " left";
            EXPECT_TRUE(text == edit || text == carried) << at << ": " << name << " is torn";
            editsInSight += text == edit && !name.starts_with('.');
        }
        EXPECT_EQ(editsInSight, 1) << at << ": the edit is gone, or kept twice";
        const std::string atName = fs::exists(PathOf(order)) ? ReadText(PathOf(order)) : "";
        EXPECT_TRUE(atName == carried || (!documentDelivered && atName == edit)) << at;
    }
};

TEST_P(InterruptedDelivery, KilledAtAnyCallLosesNoEditAndTheNextDeliverySettlesWhatItLeft)
{
    StartWithTheUsersEdit();
    const std::vector<Call> calls = CallsOfOneDelivery(home.Root() / "trace");
    ASSERT_GT(calls.size(), 20u);
    for (const Call& call : calls) {
        const std::string at = call.Where();
        const int status = DeliverSignalledAt(call, "SIGKILL");
        EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0) << at << ": not killed";
        const std::string afterKill = Summary();
        EXPECT_EQ(RunProgram({kDeliverOne, kButton}), 0) << at;
        std::printf("%s, killed at %s: [%s], after the next delivery: [%s]\n", GetParam().c_str(),
                    at.c_str(), afterKill.c_str(), Summary().c_str());
        ExpectNothingLost(at, true);
    }
}

// A request to end the program that comes at any call waits until the user's copy is in
// sight; then the program ends as the request asks.
TEST_P(InterruptedDelivery, AskedToEndAtAnyCallEndsOnlyOnceTheEditIsInSight)
{
    StartWithTheUsersEdit();
    for (const Call& call : CallsOfOneDelivery(home.Root() / "trace")) {
        const std::string at = call.Where();
        const int status = DeliverSignalledAt(call, "SIGTERM");
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << at;
        ExpectNothingLost(at, false);
    }
}

// Where the file system cannot exchange names, the file goes aside and the name stands
// empty for a moment; a save that comes just then keeps the name, the copy set aside is
// kept as any changed copy is, and the delivery says that the new copy did not go in.
TEST_P(InterruptedDelivery, ASaveInTheMomentTheNameStandsEmptyKeepsIt)
{
    if (GetParam() == "native" || GetParam() == "exfat")
        GTEST_SKIP() << "no step of a delivery here makes a hard link";
    StartWithTheUsersEdit();
    const BeforeNextLink save([&] {
        std::ofstream(home.Folder() / "saving.tmp", std::ios::binary) << "saved meanwhile";
        fs::rename(home.Folder() / "saving.tmp", PathOf(order));
    });
    EXPECT_EQ(DeliveryRefusal(order),
              (Refusal{CannotCreate(order), Because(platform::Step::Replace, EEXIST)}));
    EXPECT_TRUE(save.ran);
    EXPECT_EQ(ReadText(PathOf(order)), "saved meanwhile");
    const auto contents = home.FolderContents();
    ASSERT_EQ(contents.size(), 2u) << Summary();
    EXPECT_TRUE(contents[0].starts_with("Приказ (прежняя копия от ")) << contents[0];
    EXPECT_EQ(ReadText(home.Folder() / Utf8Path(contents[0])), edit);
}

// A save in place, which truncates the file and writes it again, that a delivery comes in
// the middle of: the rest of the save still ends in a file the user sees, whole.
TEST_P(InterruptedDelivery, ASaveInPlaceThatADeliveryComesInTheMiddleOfEndsWholeInSight)
{
    for (const std::size_t split :
         {std::size_t(0), std::size_t(4096), edit.size() / 2, edit.size() - 1}) {
        const std::string at =
            "saved in place, delivered after " + std::to_string(split) + " bytes";
        StartWithTheUsersEdit();
        std::ofstream saving(PathOf(order), std::ios::binary | std::ios::trunc);
        saving.write(edit.data(), std::streamsize(split)).flush();
        EXPECT_EQ(RunProgram({kDeliverOne, kButton}), 0) << at;
        saving.write(edit.data() + split, std::streamsize(edit.size() - split)).flush();
        saving.close();
        // bindfs names a file by its path: the kept name is another file to the kernel,
        // whose size it takes for a second from what the link reported.
        if (GetParam() == "bindfs")
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        ExpectNothingLost(at, true);
    }
}

// Two deliveries into one folder at once, one on a clock an hour ahead of the other's,
// or behind it, each slowed where they race: one waits before each rename, so that the
// other finds its files at work; the other waits before each removal, so that what it
// judged may have changed by then.
TEST_P(InterruptedDelivery, TwoDeliveriesAtOnceOnClocksApartLoseNoEdit)
{
    const fs::path fakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (!fs::exists(fakeTime))
        GTEST_SKIP() << "libfaketime is missing";
    for (const std::string offset : {"+1h", "-1h"}) {
        StartWithTheUsersEdit();
        std::vector<std::string> slowed =
            Traced({"-o", "/dev/null", "-e", "inject=renameat2:delay_enter=300000"});
        std::vector<char*> argv;
        for (std::string& argument : slowed)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t first = 0;
        ASSERT_EQ(::posix_spawnp(&first, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        ::usleep(50000);
        const int status = RunProgram(Traced(
            {"-o", "/dev/null", "-E", "LD_PRELOAD=" + fakeTime.string(), "-E", "FAKETIME=" + offset,
             "-E", "FAKETIME_DONT_FAKE_MONOTONIC=1", "-e", "inject=unlinkat:delay_enter=400000"}));
        int firstStatus = 0;
        ::waitpid(first, &firstStatus, 0);
        std::printf("%s, the second on a clock %s: exits %d and %d, [%s]\n", GetParam().c_str(),
                    offset.c_str(), WEXITSTATUS(firstStatus), WEXITSTATUS(status),
                    Summary().c_str());
        int editsInSight = 0;
        for (const std::string& name : home.FolderContents())
            editsInSight +=
                !name.starts_with('.') && ReadText(home.Folder() / Utf8Path(name)) == edit;
        EXPECT_EQ(editsInSight, 1) << offset;
    }
}

// What a delivery on a clock a year ahead left when it was killed between the swap and
// the keeping is the next delivery's to settle, on the true clock.
TEST_P(InterruptedDelivery, WhatADeliveryOnAClockAYearAheadLeftIsSettledByTheNext)
{
    const fs::path fakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (!fs::exists(fakeTime))
        GTEST_SKIP() << "libfaketime is missing";
    if (GetParam() != "native")
        GTEST_SKIP() << "the swap is the first rename only where names can be exchanged";
    StartWithTheUsersEdit();
    // The swap, then the keeping, where it is killed.
    const int status = RunProgram(Traced(
        {"-o", "/dev/null", "-E", "LD_PRELOAD=" + fakeTime.string(), "-E", "FAKETIME=+365d", "-E",
         "FAKETIME_DONT_FAKE_MONOTONIC=1", "-e", "inject=renameat2:signal=SIGKILL:when=2"}));
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const std::string afterKill = Summary();
    ASSERT_NE(afterKill.find(".tamblor/.Приказ.doc.tamblor-"), std::string::npos) << afterKill;
    EXPECT_EQ(RunProgram({kDeliverOne, kButton}), 0);
    std::printf("killed on a clock a year ahead: [%s], after the next delivery: [%s]\n",
                afterKill.c_str(), Summary().c_str());
    ExpectNothingLost("a year ahead", true);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, InterruptedDelivery,
                         ::testing::ValuesIn(MountedFolder::Kinds()), [](const auto& kind) {
                             std::string name = kind.param;
                             std::erase(name, '-');
                             return name;
                         });

// The kernel gives a signal sent to the process to any thread that does not block it,
// one of Qt's as well as the main one. A request to end that another thread takes in the
// middle of a delivery is kept as the main thread's is: the delivery goes on until the
// user's copy is in sight, then the program ends as asked.
class EndRequest : public ScratchDelivery<> {
protected:
    const std::string carried = ReadText(CarriedDocumentPath(order.fileName));
    const std::string edit = EditedInTheMiddle(carried);
};

TEST_F(EndRequest, TakenOnAnyThreadInTheMiddleOfADeliveryEndsTheProgramOnceItIsDone)
{
    for (const bool onAnotherThread : {false, true}) {
        SCOPED_TRACE(onAnotherThread ? "on another thread" : "on the main thread");
        fs::remove_all(home.Folder());
        EnsureDocumentFolder();
        WriteText(PathOf(order), edit);
        // The process and the thread of the child that is to take the signal.
        Pipe target = MakePipe();
        ASSERT_TRUE(target.read);
        const ChildOutcome outcome = RunPausedAtFlush(
            [&] {
                target.write.reset();
                pid_t ids[2] = {};
                ASSERT_EQ(::read(target.read.get(), ids, sizeof ids), ssize_t(sizeof ids));
                EXPECT_EQ(::syscall(SYS_tgkill, ids[0], ids[1], SIGTERM), 0);
            },
            [&] {
                target.read.reset();
                std::thread other([&] {
                    const pid_t ids[2] = {::getpid(), onAnotherThread ? ::gettid() : ::getpid()};
                    std::ignore = ::write(target.write.get(), ids, sizeof ids);
                    for (;;)
                        ::pause();
                });
                other.detach();
                SaveDocument(order);
            });
        // Ended by the request, not by the delivery's end nor by its error.
        EXPECT_FALSE(outcome.finished);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_TRUE(ReadText(PathOf(order)) == carried) << "the document is not in place";
        int editsInSight = 0;
        for (const std::string& name : home.FolderContents())
            editsInSight +=
                !name.starts_with('.') && ReadText(home.Folder() / Utf8Path(name)) == edit;
        EXPECT_EQ(editsInSight, 1) << Summary(home.Folder(), home.FolderContents(), edit, carried);
    }
}

} // namespace
