// The power cut after each block write of one click: the disk as it was at that moment,
// mounted again, and what a later click makes of it. The click's writes are recorded
// below the file system, on a disk image behind a loop device
// (tests/support/linux/block_write_logger.cpp).
#include "tests/support/linux/scratch_home.h"

#include "tests/support/delivery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// Puts the user's edit on a fresh ext4 or exFAT image, copies that image aside as the base, and
// runs one delivery on the original through a mount that logs its writes. For each cut it lays the
// first so many logged writes over a new copy of the base, mounts the result and delivers again.
// The base is copied only once the image is unmounted, and the log is read only after the file
// system and then the logger are unmounted. The home's document folder is a link, turned to
// whichever mount is in use.
extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kDeliverOne = TAMBLOR_DELIVER_ONE;
const std::string kLogger = TAMBLOR_BLOCK_WRITE_LOGGER;
// Stands in a record's offset word to mark a flush, which carries no bytes.
constexpr std::uint64_t kFlush = ~std::uint64_t(0);

// The command goes through the shell, so paths in it must come through Quoted; only exit status 0
// counts as success.
bool Succeeds(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const fs::path& path)
{
    std::string quoted(1, '\'');
    quoted.append(path.string()).push_back('\'');
    return quoted;
}

// The exit code, or -1 when the program did not start or a signal ended it, so a comparison with 0
// catches those too.
int DeliverOne()
{
    char* argv[] = {const_cast<char*>(kDeliverOne.c_str()), const_cast<char*>("Button28"), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file system of the kind on an image file, mounted at the point while it lives.
class Mounted {
public:
    // A failed mount does not throw: callers must ask Ok() before they use the point. The point
    // may exist already, as it does from the second cut on.
    Mounted(const std::string& kind, const fs::path& image, const fs::path& point) : point_(point)
    {
        fs::create_directories(point);
        if (kind == "ext4") {
            // Here mount sets up the loop device itself and umount frees it, so device_ stays
            // empty.
            mounted_ = Succeeds("mount -o loop " + Quoted(image) + " " + Quoted(point));
            return;
        }
        // exfat-fuse asks for a block device.
        std::string device;
        if (FILE* pipe = ::popen(("losetup --find --show " + Quoted(image)).c_str(), "r")) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, pipe))
                device = std::string(line, std::strcspn(line, "\n"));
            ::pclose(pipe);
        }
        // Kept before the mount is tried, so that the destructor detaches the device even if the
        // mount fails.
        device_ = device;
        mounted_ = !device.empty() && Succeeds("mount.exfat-fuse " + device + " " + Quoted(point));
    }
    // Unmounting comes first, since the loop device is in use until then.
    ~Mounted()
    {
        if (mounted_)
            (void)Succeeds("umount " + Quoted(point_));
        if (!device_.empty())
            (void)Succeeds("losetup -d " + device_);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    bool Ok() const { return mounted_; }

private:
    fs::path point_;
    std::string device_;
    bool mounted_ = false;
};

struct BlockWrite {
    std::uint64_t offset;
    std::string bytes;
    std::uintmax_t endsAt; // where in the log the record ends
};

// A record is two 64-bit words, offset and length, then the bytes: a first write of 4096 bytes
// ends at 16 + 4096 = 4112. Reading stops when no whole header is left.
std::vector<BlockWrite> ReadLog(const fs::path& log)
{
    std::vector<BlockWrite> writes;
    std::ifstream in(log, std::ios::binary);
    for (std::uint64_t header[2]; in.read(reinterpret_cast<char*>(header), sizeof header);) {
        std::string bytes(header[0] == kFlush ? 0 : header[1], '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        // Flushes make no cut of their own, but their headers still count in the positions of
        // later records.
        if (header[0] != kFlush)
            writes.push_back({header[0], std::move(bytes), std::uintmax_t(in.tellg())});
    }
    return writes;
}

// Writes go on in log order, so a later one to the same offset wins; a count of 0 leaves the image
// as it was.
void Apply(const fs::path& image, const std::vector<BlockWrite>& writes, std::size_t count)
{
    // Opened for reading as well, because opening for output alone would empty the image.
    std::fstream disk(image, std::ios::binary | std::ios::in | std::ios::out);
    for (std::size_t i = 0; i < count; ++i) {
        disk.seekp(std::streamoff(writes[i].offset));
        disk.write(writes[i].bytes.data(), std::streamsize(writes[i].bytes.size()));
    }
}

class PowerCut : public ::testing::TestWithParam<std::string> {
protected:
    ScratchHome home;
    const fs::path root = home.Root();
    const TDocumentEntry& order = Entry("Button28");
    const std::string carried = ReadText(CarriedDocumentPath(order.fileName));
    const std::string edit = EditedInTheMiddle(carried);

    bool MakeImage(const fs::path& image)
    {
        const std::string format = GetParam() == "ext4" ? "mkfs.ext4 -q -F " : "mkfs.exfat ";
        return Succeeds("truncate -s 16M " + Quoted(image)) && Succeeds(format + Quoted(image));
    }

    void ShowFolderAt(const fs::path& point)
    {
        // Removes the link itself, not the mounted folder it leads to; the new link cannot be made
        // while the name is taken.
        fs::remove(home.Folder());
        fs::create_directory_symlink(point, home.Folder());
    }

    // The folder's files, not the file system's own lost+found.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names = home.FolderContents();
        std::erase(names, "lost+found");
        return names;
    }

    // What stands in the folder, each file by what it holds.
    std::string Summary() const { return ::Summary(home.Folder(), Files(), edit, carried); }
};

// After each cut and a later click, the edit stands in sight, the name holds the
// document, nothing shown is anything else and nothing is left hidden; from the cut
// after the click said it was done on, the document is under its name before that.
TEST_P(PowerCut, AfterACutAtAnyWriteOfAClickTheEditAndTheDocumentStandInSight)
{
    if (::geteuid() != 0 || !fs::exists("/dev/fuse"))
        GTEST_SKIP() << "mounting images needs root, /dev/fuse and loop devices";
    const fs::path image = root / "disk.img";
    const fs::path base = root / "base.img";
    const fs::path log = root / "writes.log";
    ASSERT_TRUE(MakeImage(image));
    {
        const Mounted disk(GetParam(), image, root / "setup");
        ASSERT_TRUE(disk.Ok());
        std::ofstream(root / "setup" / Utf8Path(order.fileName), std::ios::binary) << edit;
    }
    fs::copy_file(image, base);

    std::uintmax_t clickBegins = 0;
    std::uintmax_t clickDone = 0;
    const fs::path logged = root / "logged";
    fs::create_directories(logged);
    ASSERT_TRUE(Succeeds(kLogger + " " + Quoted(image) + " " + Quoted(log) + " " + Quoted(logged)));
    {
        const Mounted disk(GetParam(), logged / "disk", root / "clicked");
        ASSERT_TRUE(disk.Ok());
        ShowFolderAt(root / "clicked");
        // Pushes out what mounting has written so far, so that it lies in the log before the
        // click's beginning is marked.
        ASSERT_EQ(::system("sync"), 0);
        clickBegins = fs::file_size(log);
        ASSERT_EQ(DeliverOne(), 0);
        // Taken while still mounted: what unmounting writes comes after this mark.
        clickDone = fs::file_size(log);
    }
    ASSERT_TRUE(Succeeds("umount " + Quoted(logged)));

    const std::vector<BlockWrite> writes = ReadLog(log);
    std::size_t cuts = 0;
    for (std::size_t count = 0; count <= writes.size(); ++count) {
        // With clickBegins at 8224, a write ending at 8224 is passed over and one ending at 12336
        // is a cut. Count 0, the base untouched, is always tried.
        if (count > 0 && writes[count - 1].endsAt <= clickBegins)
            continue;
        ++cuts;
        const bool afterDone = count > 0 && writes[count - 1].endsAt >= clickDone;
        const std::string at = GetParam() + ", cut after write " + std::to_string(count) + " of " +
                               std::to_string(writes.size()) + (afterDone ? ", click done" : "");
        const fs::path cut = root / "cut.img";
        // A new copy for each cut, because mounting and delivering change the image.
        fs::copy_file(base, cut, fs::copy_options::overwrite_existing);
        Apply(cut, writes, count);
        // Unmounted at the end of each round, before the next one overwrites cut.img and uses the
        // same point.
        const Mounted disk(GetParam(), cut, root / "after");
        ASSERT_TRUE(disk.Ok()) << at;
        ShowFolderAt(root / "after");
        const std::string afterCut = Summary();
        if (afterDone) {
            EXPECT_EQ(ReadText(PathOf(order)), carried) << at << ": [" << afterCut << "]";
        }
        EXPECT_EQ(DeliverOne(), 0) << at;
        std::printf("%s: [%s], after the next click: [%s]\n", at.c_str(), afterCut.c_str(),
                    Summary().c_str());
        int editsInSight = 0;
        for (const std::string& name : Files()) {
            const std::string text = ReadText(home.Folder() / Utf8Path(name));
            EXPECT_FALSE(name.starts_with('.')) << at << ": " << name << " left";
            EXPECT_TRUE(text == edit || text == carried) << at << ": " << name << " is junk";
            editsInSight += text == edit && !name.starts_with('.');
        }
        // Unlike the document, the edit may stand under more than one name here.
        EXPECT_GE(editsInSight, 1) << at << ": the edit is gone";
        EXPECT_EQ(ReadText(PathOf(order)), carried) << at;
    }
    // Count 0 is one cut, so this asks for at least two writes logged after the click began.
    EXPECT_GT(cuts, 2u);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, PowerCut, ::testing::Values("ext4", "exfat"),
                         [](const auto& kind) { return std::string(kind.param); });

} // namespace
