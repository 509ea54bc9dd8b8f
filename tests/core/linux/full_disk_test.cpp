// Keeping a changed copy where the disk has no room for another file.
#include "tests/support/linux/child_process.h"
#include "tests/support/linux/scratch_delivery.h"

#include "tests/support/delivery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/mount.h>

namespace fs = std::filesystem;

namespace {

class FullDisk : public ScratchDelivery<> {
protected:
    // The new copy went in, but the user's copy it replaced could not be kept.
    Refusal NotKept(int error) const
    {
        return {CannotCreate(order), Because(platform::Step::KeepReplaced, error)};
    }
};

// A tmpfs with room for the folder, the delivery's own folder in it, the user's copy and
// one file more: the new copy fits, but neither a hard link nor a copy of the user's would.
TEST_F(FullDisk, StillKeepsTheChangedCopyUnderItsName)
{
    const fs::path disk = home.Root() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m,nr_inodes=4") != 0)
        GTEST_SKIP() << "mounting a tmpfs needs CAP_SYS_ADMIN: " << std::strerror(errno);
    const std::unique_ptr<const char, decltype(&::umount)> mounted(disk.c_str(), ::umount);
    fs::create_symlink(disk, home.Folder());
    WriteText(PathOf(order), "changed by the user");

    const ChildOutcome outcome = RunWithDeadline(1, [&] { SaveDocument(order); });
    EXPECT_TRUE(outcome.finished) << "still at it after a second";
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(ReadFile(PathOf(order)), ReadFile(CarriedDocumentPath(order.fileName)));
    const auto contents = home.FolderContents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(ReadText(disk / Utf8Path(contents[0])), "changed by the user");
}

// Any failure but a taken name ends the delivery at the first name, with the user's copy
// back in its place and nothing else left.
TEST_F(FullDisk, AKeptCopyThatCannotBeNamedStopsTheDeliveryAtOnce)
{
    EnsureDocumentFolder();
    WriteText(PathOf(order), "changed by the user");
    const RenameFault fault(" (прежняя копия от ", ENOSPC);
    EXPECT_EQ(DeliveryRefusal(order), NotKept(ENOSPC));
    EXPECT_EQ(fault.attempts, 1);
    EXPECT_EQ(ReadText(PathOf(order)), "changed by the user");
    EXPECT_EQ(home.FolderContents(), std::vector<std::string>{"Приказ.doc"});
}

// Where the user's copy can neither be kept nor put back, keeping it is tried again, so
// that it stands under a name the user sees and never under a hidden one.
TEST_F(FullDisk, AFailedPutBackStillLeavesTheChangedCopyInSight)
{
    EnsureDocumentFolder();
    WriteText(PathOf(order), "changed by the user");
    // In turn: the swap, the first keeping, the put-back, the second keeping.
    const RenameFault fault("", {0, EIO, EIO, 0});
    EXPECT_EQ(DeliveryRefusal(order), NotKept(EIO));
    EXPECT_EQ(fault.attempts, 4);
    EXPECT_EQ(ReadFile(PathOf(order)), ReadFile(CarriedDocumentPath(order.fileName)));
    const auto contents = home.FolderContents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_TRUE(contents[0].starts_with("Приказ (прежняя копия от ")) << contents[0];
    EXPECT_EQ(ReadText(home.Folder() / Utf8Path(contents[0])), "changed by the user");
}

} // namespace
