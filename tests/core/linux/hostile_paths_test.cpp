// What else than a plain file can stand at a document's path, and what another process
// can do while a delivery runs.
#include "tests/support/linux/child_process.h"
#include "tests/support/linux/scratch_delivery.h"

#include "tests/support/delivery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What stands at a path, as far as a delivery could change it.
struct Standing {
    fs::file_type type;
    fs::path linkTarget;
    std::string contents;
    bool operator==(const Standing&) const = default;
};

void PrintTo(const Standing& standing, std::ostream* out)
{
    *out << "type " << int(standing.type) << ", link " << standing.linkTarget << ", "
         << standing.contents.size() << " bytes";
}

Standing StandingAt(const fs::path& path)
{
    const fs::file_type type = fs::symlink_status(path).type();
    return {type, type == fs::file_type::symlink ? fs::read_symlink(path) : fs::path(),
            type == fs::file_type::regular ? ReadText(path) : std::string()};
}

void MakeSocket(const fs::path& path)
{
    const platform::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);
}

std::vector<std::string> KeptCopies(const ScratchHome& home)
{
    std::vector<std::string> kept;
    for (const std::string& name : home.FolderContents())
        if (name != "Приказ.doc") {
            EXPECT_TRUE(name.starts_with("Приказ (прежняя копия от ")) << name;
            kept.push_back(ReadText(home.Folder() / Utf8Path(name)));
        }
    std::ranges::sort(kept);
    return kept;
}

class HostileDelivery : public ScratchDelivery<> {
protected:
    const fs::path outside = home.Root() / "outside.txt";
};

// Each is refused at once and left exactly as it was, and so is whatever it leads to.
TEST_F(HostileDelivery, RefusesAnythingButAFileAtTheDocumentsPath)
{
    const fs::path path = PathOf(order);
    const fs::path workbook = PathOf(Entry("Button29"));
    struct Case {
        const char* what;
        std::function<void()> make;
        int error; // what opening it to write, without following or waiting, answers
    };
    const Case cases[] = {
        {"a link to a file outside the folder", [&] { fs::create_symlink(outside, path); }, ELOOP},
        {"a link to another document", [&] { fs::create_symlink(workbook.filename(), path); },
         ELOOP},
        {"a dangling link", [&] { fs::create_symlink("nowhere.doc", path); }, ELOOP},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, ENXIO},
        {"a socket", [&] { MakeSocket(path); }, ENXIO},
        {"a folder", [&] { fs::create_directories(path / "inside"); }, EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(home.Folder());
        EnsureDocumentFolder();
        WriteText(outside, "the user's own file");
        WriteText(workbook, "the user's workbook");
        c.make();
        const Standing before = StandingAt(path);
        const auto contents = home.FolderContents();

        const ChildOutcome outcome = RunWithDeadline(1, [&] { DeliverDocument(order, nullptr); });
        EXPECT_TRUE(outcome.finished) << "still waiting after a second";
        EXPECT_EQ(outcome.error, CannotCreate(order));
        EXPECT_EQ(outcome.cause, Because(platform::Step::CheckFile, c.error));
        EXPECT_EQ(StandingAt(path), before);
        EXPECT_EQ(ReadText(outside), "the user's own file");
        EXPECT_EQ(ReadText(workbook), "the user's workbook");
        EXPECT_EQ(home.FolderContents(), contents);
    }
    // Nothing was launched before the one delivery that goes through.
    fs::remove_all(home.Folder());
    ASSERT_EQ(DeliveryError(Entry("Button29")), std::nullopt);
    EXPECT_EQ(home.Launches(1),
              std::vector<std::string>{DocumentCatalog::PathOf(Entry("Button29"))});
}

// The folder itself may lead elsewhere, to a folder the user chose.
TEST_F(HostileDelivery, DeliversIntoAFolderThatIsALink)
{
    const fs::path chosen = home.Root() / "chosen";
    fs::create_directory(chosen);
    fs::create_symlink(chosen, home.Folder());
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(ReadFile(chosen / Utf8Path(order.fileName)),
              ReadFile(CarriedDocumentPath(order.fileName)));
    EXPECT_TRUE(fs::is_symlink(home.Folder()));
}

// A save by the document's application that lands after the delivery looked at the file
// and before the new copy took its place is kept, whichever way the application saves.
TEST_F(HostileDelivery, KeepsAnEditSavedWhileTheNewCopyIsFlushed)
{
    const std::string edit = "saved during the delivery";
    struct Case {
        const char* how;
        std::function<void(const fs::path&)> save;
    };
    const Case cases[] = {
        {"in place", [&](const fs::path& path) { WriteText(path, edit); }},
        {"by a rename over it",
         [&](const fs::path& path) {
             WriteText(home.Root() / "saving", edit);
             fs::rename(home.Root() / "saving", path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove_all(home.Folder());
        ASSERT_EQ(DeliveryError(order), std::nullopt);
        const ChildOutcome outcome =
            RunPausedAtFlush([&] { c.save(PathOf(order)); }, [&] { SaveDocument(order); });
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(ReadFile(PathOf(order)), ReadFile(CarriedDocumentPath(order.fileName)));
        EXPECT_EQ(KeptCopies(home), std::vector<std::string>{edit});
    }
}

std::string EditText(int number)
{
    return "edit " + std::to_string(number);
}

// Saves numbered edits as a careful application does, a new file put in the document's
// place, until `stop` closes; the swap tells it which of its own edits it replaced.
// Reports those and the last edit's number through `report`.
[[noreturn]] void Edit(const fs::path& document, int stop, int report)
{
    const fs::path saving = document.parent_path() / "saving";
    std::string replacedOwn;
    int number = 0;
    for (char ignored; number < 2000 && ::read(stop, &ignored, 1) != 0;) {
        WriteText(saving, EditText(++number));
        if (::renameat2(AT_FDCWD, saving.c_str(), AT_FDCWD, document.c_str(), RENAME_EXCHANGE) != 0)
            ::_exit(1);
        if (ReadText(saving) == EditText(number - 1))
            replacedOwn += std::to_string(number - 1) + ' ';
        fs::remove(saving);
    }
    const std::string text = std::to_string(number) + ' ' + replacedOwn;
    std::ignore = ::write(report, text.data(), text.size());
    ::_exit(0);
}

// Two deliveries of one document, each 200 times, while a third process edits it: every
// edit ends either in a kept copy, whole, or under the editor's own next save.
TEST_F(HostileDelivery, LosesNoEditToDeliveriesRunningAtOnce)
{
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    Pipe stop = MakePipe(O_NONBLOCK);
    Pipe report = MakePipe();
    ASSERT_TRUE(stop.read && report.read);
    const pid_t editor = StartChild([&] {
        stop.write.reset();
        report.read.reset();
        Edit(PathOf(order), stop.read.get(), report.write.get());
    });
    stop.read.reset();
    report.write.reset();
    std::vector<pid_t> deliveries;
    for (int process = 0; process < 2; ++process)
        deliveries.push_back(StartChild([&] {
            int failures = 0;
            for (int round = 0; round < 200; ++round)
                try {
                    SaveDocument(order);
                } catch (const Exception&) {
                    ++failures;
                }
            ::_exit(std::min(failures, 255));
        }));
    for (const pid_t delivery : deliveries)
        EXPECT_EQ(ExitCodeOf(delivery), 0) << "deliveries that failed";
    stop.write.reset();
    std::string text(1 << 16, '\0');
    text.resize(
        std::size_t(std::max<ssize_t>(::read(report.read.get(), text.data(), text.size()), 0)));
    report.read.reset();
    ASSERT_EQ(ExitCodeOf(editor), 0);

    std::istringstream words(text);
    int last = 0;
    words >> last;
    std::set<std::string> accounted;
    for (int number; words >> number;)
        accounted.insert(EditText(number));
    std::string current = ReadText(PathOf(order));
    if (current != ReadText(CarriedDocumentPath(order.fileName)))
        accounted.insert(current);
    for (const std::string& kept : KeptCopies(home))
        EXPECT_TRUE(accounted.insert(kept).second)
            << "kept twice, or not an edit: " << kept.substr(0, 40);
    for (int number = 1; number <= last; ++number)
        EXPECT_TRUE(accounted.contains(EditText(number))) << "lost: " << EditText(number);
    EXPECT_EQ(accounted.size(), std::size_t(last));
    EXPECT_GT(last, 0);
}

} // namespace
