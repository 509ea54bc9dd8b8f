/*
 * Runs real deliveries on Linux against a document folder prepared by each test, then compares the
 * reported refusal and cause, the file contents and the folder listing. The cases cover copies
 * that are locked, open elsewhere, read-only or cut short while being written. Where a test needs
 * other rights or a file size limit, the delivery runs through a child-process helper and its
 * outcome is handed back.
 */
#include "platform/linux/unique_fd.h"
#include "tests/support/linux/child_process.h"

#include "tests/support/delivery.h"
#include "tests/support/delivery_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Changing the owner needs root. A failed ASSERT leaves only this helper, not the test that called
// it.
void GiveToUnprivilegedUser(const fs::path& path)
{
    ASSERT_EQ(::chown(path.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
}

using Delivery = DeliveryFolder;

// What another delivery still works on, as its lock tells, is left to it, however long
// ago it was made; once the lock is free, the next delivery settles it.
TEST_F(Delivery, LeavesWhatAnotherDeliveryHoldsToIt)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    fs::create_directory(Folder() / ".tamblor");
    const fs::path newCopy = Folder() / OwnFile("Приказ.doc", "runs1234", true);
    const fs::path setAside = Folder() / OwnFile("Приказ.doc", "runs5678");
    // Cut to 1000 bytes to stand for a copy still being written; the size check further down shows
    // that nobody completed or replaced it.
    WriteText(newCopy, ReadText(CarriedDocumentPath(order.fileName)).substr(0, 1000));
    WriteText(setAside, "the user's edit");
    {
        // flock belongs to the open file, not to the process, so these locks also stand against
        // descriptors the delivery opens in this same process. Leaving the block closes them and
        // frees the locks.
        const platform::UniqueFd holds[] = {
            platform::UniqueFd(::open(newCopy.c_str(), O_RDONLY | O_CLOEXEC)),
            platform::UniqueFd(::open(setAside.c_str(), O_RDONLY | O_CLOEXEC))};
        for (const platform::UniqueFd& held : holds)
            ASSERT_EQ(::flock(held.get(), LOCK_EX | LOCK_NB), 0);
        // Makes the file a day older, so that a delivery judging by age would wrongly clear it
        // away.
        fs::last_write_time(newCopy, fs::last_write_time(newCopy) - std::chrono::hours(24));
        ASSERT_EQ(DeliveryError(order), std::nullopt);
        EXPECT_EQ(ReadText(setAside), "the user's edit");
        EXPECT_EQ(fs::file_size(newCopy), 1000u);
    }
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    const auto contents = Contents();
    // The two are the delivered document and the user's edit, now under a visible name; the
    // unfinished copy is gone. The edit comes first because a blank sorts before the dot in
    // "Приказ.doc".
    ASSERT_EQ(contents.size(), 2u) << testing::PrintToString(contents);
    EXPECT_TRUE(contents[0].starts_with("Приказ (прежняя копия от ")) << contents[0];
    EXPECT_EQ(ReadText(Folder() / Utf8Path(contents[0])), "the user's edit");
}

// A document held open by the application that shows it is neither replaced nor
// opened a second time; the earlier copy stays as it was.
TEST_F(Delivery, RefusesADocumentHeldOpen)
{
    const TDocumentEntry& order = Entry("Button28");
    const TDocumentEntry& tables = Entry("Button29");
    EnsureDocumentFolder();

    WriteText(PathOf(order), "being edited");
    const fs::path lockFile = Folder() / Utf8Path(".~lock.Приказ.doc#");
    WriteText(lockFile, ",user,host,18.12.2026 10:00,file:///home/user/.config/libreoffice/4;");
    // The office suite's lock file beside the document and a write lock on the document itself,
    // tried further down, must give this same refusal.
    const Refusal held{CannotCreate(order), Because(platform::Step::CheckFile, EWOULDBLOCK)};
    EXPECT_EQ(DeliveryRefusal(order), held);
    fs::remove(lockFile);

    WriteText(PathOf(tables), "being edited");
    {
        // The lock lasts to the end of this block, so the delivery after it finds the document
        // free.
        const WriteLockHolder lock(PathOf(tables).string());
        ASSERT_TRUE(lock.Holds());
        EXPECT_EQ(DeliveryRefusal(tables),
                  (Refusal{CannotCreate(tables), Because(platform::Step::CheckFile, EWOULDBLOCK)}));
    }
    EXPECT_EQ(ReadText(PathOf(order)), "being edited");
    EXPECT_EQ(ReadText(PathOf(tables)), "being edited");
    EXPECT_EQ(Contents(), (std::vector<std::string>{"Приказ.doc", "Таблицы.xls"}));

    // Once released, the same click goes through; nothing was launched before it.
    ASSERT_EQ(DeliveryError(tables), std::nullopt);
    EXPECT_EQ(Launches(1), std::vector<std::string>{DocumentCatalog::PathOf(tables)});
}

TEST_F(Delivery, RefusesAReadOnlyFileAndLeavesNoTrace)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    // The user owns both folder and file and could therefore replace the file by a rename. Only
    // its read-only mode stands in the way, and that must be enough to refuse.
    GiveToUnprivilegedUser(Folder());
    WriteText(PathOf(order), "read-only copy");
    GiveToUnprivilegedUser(PathOf(order));
    fs::permissions(PathOf(order), fs::perms(0444));

    // Root passes over permission bits, so the delivery has to run as another user to meet EACCES.
    const ChildOutcome outcome = RunAsUnprivilegedUser([&] { DeliverDocument(order, nullptr); });
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.error, CannotCreate(order));
    EXPECT_EQ(outcome.cause, Because(platform::Step::CheckFile, EACCES));
    EXPECT_EQ(ReadText(PathOf(order)), "read-only copy");
    EXPECT_EQ(Contents(), std::vector<std::string>{"Приказ.doc"});
}

TEST_F(Delivery, ReportsAShortWriteAndKeepsTheEarlierCopy)
{
    // Takes the entry with the greatest size; the limit of half of it, 20480 for a document of
    // 40960 bytes, is then reached in the middle of the write.
    const TDocumentEntry& largest =
        std::ranges::max(DocumentCatalog::All(), {}, &TDocumentEntry::size);
    EnsureDocumentFolder();
    WriteText(PathOf(largest), "earlier copy");

    const auto halfOfIt = static_cast<long>(largest.size / 2);
    const ChildOutcome outcome =
        RunWithFileSizeLimit(halfOfIt, [&] { DeliverDocument(largest, nullptr); });
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.error, "Stream write error");
    // The limit lets the write through as far as it goes, and the system gives no error.
    EXPECT_EQ(outcome.cause, platform::Status(platform::Step::WriteCutShort, {}));
    // The earlier text survives since the new bytes never went into the document's own file, and
    // the listing below shows that the partial copy was removed.
    EXPECT_EQ(ReadText(PathOf(largest)), "earlier copy");
    EXPECT_EQ(Contents(), std::vector<std::string>{std::string(largest.fileName)});
}

TEST_F(Delivery, KeepsTheFilesPermissions)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    // Narrowed between two deliveries: the second meets an existing document and must not open it
    // to other users again.
    fs::permissions(PathOf(order), fs::perms(0600));
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(fs::status(PathOf(order)).permissions() & fs::perms::mask, fs::perms(0600));
}

} // namespace
