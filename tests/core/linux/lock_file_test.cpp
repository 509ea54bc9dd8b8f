// LibreOffice's lock file beside a document: when it keeps a delivery from replacing it.
#include "tests/support/linux/child_process.h"
#include "tests/support/linux/scratch_delivery.h"

#include "tests/support/delivery.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ThisHost()
{
    std::array<char, HOST_NAME_MAX + 1> name{};
    ::gethostname(name.data(), name.size() - 1);
    return name.data();
}

// As LibreOffice writes it: its user's name, the system user, the host, the time and
// the profile.
std::string LockFileText(const std::string& host)
{
    return "Иван Петров,user," + host +
           ",18.12.2026 10:00,file:///home/user/.config/libreoffice/4;";
}

class LockFile : public ScratchDelivery<> {
protected:
    const fs::path lockFile = home.Folder() / Utf8Path(".~lock.Приказ.doc#");
    const Refusal refused{CannotCreate(order), Because(platform::Step::CheckFile, EWOULDBLOCK)};

    // The document as the user left it, with a lock file beside it.
    void Prepare(const std::function<void()>& makeLockFile)
    {
        fs::remove_all(home.Folder());
        EnsureDocumentFolder();
        WriteText(PathOf(order), "being edited");
        makeLockFile();
    }
    void ExpectDelivered()
    {
        EXPECT_EQ(ReadFile(PathOf(order)), ReadFile(CarriedDocumentPath(order.fileName)));
    }
};

TEST_F(LockFile, CountsInLibreOfficesFormWhileTheDocumentIsOpenOrOnAnotherHost)
{
    struct Case {
        const char* what;
        std::function<void()> makeLockFile;
        bool held;
    };
    const Case cases[] = {
        {"left on this host, the file open nowhere",
         [&] { WriteText(lockFile, LockFileText(ThisHost())); }, false},
        {"written on another host", [&] { WriteText(lockFile, LockFileText("бухгалтерия-2")); },
         true},
        {"empty", [&] { WriteText(lockFile, ""); }, false},
        {"a folder", [&] { fs::create_directory(lockFile); }, false},
        {"not in LibreOffice's form", [&] { WriteText(lockFile, "locked"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.makeLockFile);
        if (c.held) {
            EXPECT_EQ(DeliveryRefusal(order), refused);
            EXPECT_EQ(ReadText(PathOf(order)), "being edited");
        } else {
            EXPECT_EQ(DeliveryError(order), std::nullopt);
            ExpectDelivered();
        }
        EXPECT_TRUE(fs::exists(lockFile)); // never ours to remove
    }

    // This host's lock file counts while another process has the file open.
    Prepare([&] { WriteText(lockFile, LockFileText(ThisHost())); });
    {
        const OpenFileHolder holder(PathOf(order).string());
        ASSERT_TRUE(holder.Holds());
        EXPECT_EQ(DeliveryRefusal(order), refused);
    }
    EXPECT_EQ(ReadText(PathOf(order)), "being edited");
}

bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return condition();
}

// LibreOffice itself, in a process group of its own; its output ends when every process
// of it has.
class LibreOffice {
public:
    LibreOffice(const fs::path& profile, const fs::path& document)
    {
        // Its ends close in the office, which has its output in their place.
        Pipe output = MakePipe(O_CLOEXEC);
        if (!output.read)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(output.write.get(), STDOUT_FILENO);
            ::dup2(output.write.get(), STDERR_FILENO);
            const std::string installation = "-env:UserInstallation=file://" + profile.string();
            ::execlp("soffice", "soffice", "--headless", "--norestore", "--nologo",
                     installation.c_str(), document.c_str(), nullptr);
            ::_exit(127);
        }
        output_ = std::move(output.read);
    }
    ~LibreOffice() { Crash(); }

    // Ends every process of it at once, as a crash does.
    void Crash()
    {
        if (pid_ <= 0)
            return;
        ::kill(-pid_, SIGKILL);
        char buffer[256];
        while (::read(output_.get(), buffer, sizeof buffer) > 0) {
        }
        output_.reset();
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    platform::UniqueFd output_;
};

bool HasLibreOffice()
{
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

TEST_F(LockFile, RefusesADocumentOpenInLibreOfficeAndNotOnceLibreOfficeCrashed)
{
    if (!HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed (no soffice on PATH)";
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    LibreOffice office(home.Root() / "libreoffice", PathOf(order));
    ASSERT_TRUE(Eventually([&] { return fs::exists(lockFile); }))
        << "LibreOffice wrote no lock file";
    EXPECT_EQ(DeliveryRefusal(order), refused);

    office.Crash();
    ASSERT_TRUE(fs::exists(lockFile)) << "LibreOffice removed its lock file";
    EXPECT_EQ(DeliveryError(order), std::nullopt);
    ExpectDelivered();
}

} // namespace
