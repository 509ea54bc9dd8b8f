// Where the document folder is when the environment's HOME is missing or odd.
#include "tests/support/linux/child_process.h"
#include "tests/support/linux/scratch_delivery.h"

#include "tests/support/delivery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Home : public ScratchDelivery<> {
protected:
    // Where a delivery runs from, which it must never write into.
    const fs::path workFolder = home.Root() / "work";

    void SetUp() override
    {
        fs::create_directory(workFolder);
        fs::permissions(workFolder, fs::perms::all);
    }
    std::function<void()> DeliverFromWorkFolder()
    {
        return [this] {
            if (::chdir(workFolder.c_str()) == 0)
                DeliverDocument(order, nullptr);
        };
    }
};

// Without a usable HOME the password database names the home: nobody's does not exist,
// so the delivery reports the path it would have written.
TEST_F(Home, ComesFromThePasswordDatabaseWhenHomeIsUnsetEmptyOrRelative)
{
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_FALSE(fs::exists(nobody->pw_dir));
    const std::string expected =
        CannotCreate(std::string(nobody->pw_dir) + "/Tamblor/" + std::string(order.fileName));
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(value ? '"' + std::string(value) + '"' : "unset");
        if (value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
        const ChildOutcome outcome = RunAsUnprivilegedUser(DeliverFromWorkFolder());
        EXPECT_EQ(outcome.error, expected);
        EXPECT_EQ(outcome.cause, Because(platform::Step::OpenFolder, ENOENT));
        EXPECT_TRUE(fs::is_empty(workFolder));
    }
}

TEST_F(Home, WithNoneTheDeliveryWritesNothing)
{
    ::unsetenv("HOME");
    const unsigned unknownUser = 54321;
    ASSERT_EQ(::getpwuid(unknownUser), nullptr);
    const ChildOutcome outcome = RunAsUser(unknownUser, unknownUser, DeliverFromWorkFolder());
    EXPECT_EQ(outcome.error, CannotCreate(order.fileName));
    EXPECT_EQ(outcome.cause, Because(platform::Step::OpenFolder, ENOENT));
    EXPECT_TRUE(fs::is_empty(workFolder));
}

// A home given with slashes to spare names the same folder, and the root folder as home
// names one folder below it. The root itself is only looked at, never written into.
TEST_F(Home, WithSlashesToSpareNamesTheFolderOnce)
{
    const std::string root = home.Root().string();
    const struct {
        std::string home;
        std::string folder;
        bool deliver;
    } cases[] = {
        {"/", "/Tamblor", false},
        {"///", "/Tamblor", false},
        {root + "/", root + "/Tamblor", true},
        {root + "///", root + "/Tamblor", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE('"' + c.home + '"');
        ::setenv("HOME", c.home.c_str(), 1);
        EXPECT_EQ(DocumentFolder(), c.folder);
        EXPECT_EQ(DocumentCatalog::PathOf(order), c.folder + "/" + std::string(order.fileName));
        if (!c.deliver)
            continue;
        fs::remove_all(home.Folder());
        EXPECT_EQ(SaveDocument(order), DocumentCatalog::PathOf(order));
        EXPECT_EQ(ReadFile(PathOf(order)), ReadFile(CarriedDocumentPath(order.fileName)));
        EXPECT_EQ(home.FolderContents(), std::vector<std::string>{std::string(order.fileName)});
    }
}

// A home whose name is not UTF-8 is used as its bytes stand. (Saved, not delivered:
// xdg-open itself cannot find the application for such a path and falls back to
// mailcap, which would start a real office suite.)
TEST_F(Home, ThatIsNotUtf8IsUsedByteForByte)
{
    const std::string bytes = home.Root().string() + "/\xff\xfe\xc0-home";
    fs::create_directory(bytes);
    ::setenv("HOME", bytes.c_str(), 1);
    const std::string path = bytes + "/Tamblor/" + std::string(order.fileName);
    EXPECT_EQ(SaveDocument(order), path);
    EXPECT_EQ(ReadFile(path), ReadFile(CarriedDocumentPath(order.fileName)));
}

} // namespace
