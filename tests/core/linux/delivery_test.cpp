#include "tests/support/linux/child_process.h"
#include "tests/support/linux/scratch_home.h"

#include "tests/support/delivery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string CannotCreate(const TDocumentEntry& entry)
{
    return "Cannot create file " + DocumentCatalog::PathOf(entry);
}

void GiveToUnprivilegedUser(const fs::path& path)
{
    ASSERT_EQ(::chown(path.c_str(), UnprivilegedUid(), UnprivilegedGid()), 0);
}

class Delivery : public ::testing::Test {
protected:
    ScratchHome home;
};

TEST_F(Delivery, WritesEveryDocumentAndOpensItsExactPath)
{
    std::vector<std::string> expectedLaunches;
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        ASSERT_EQ(DeliveryError(entry), std::nullopt) << entry.fileName;
        EXPECT_EQ(ReadFile(PathOf(entry)), ReadFile(CarriedDocumentPath(entry.fileName)));
        expectedLaunches.push_back(DocumentCatalog::PathOf(entry));
    }
    EXPECT_EQ(home.FolderContents().size(), 18u);

    auto launches = home.Launches(expectedLaunches.size());
    std::ranges::sort(launches);
    std::ranges::sort(expectedLaunches);
    EXPECT_EQ(launches, expectedLaunches);
}

TEST_F(Delivery, ReplacesAnIdenticalCopyAndKeepsAChangedOne)
{
    const TDocumentEntry& order = Entry("Button28");
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(home.FolderContents(), std::vector<std::string>{"Приказ.doc"});

    // Larger than the document, and then changed a second time within the same second.
    const std::string firstEdit(order.size + 4096, 'x');
    WriteText(PathOf(order), firstEdit);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(fs::file_size(PathOf(order)), order.size);
    WriteText(PathOf(order), "second edit");
    ASSERT_EQ(DeliveryError(order), std::nullopt);

    const auto contents = home.FolderContents();
    ASSERT_EQ(contents.size(), 3u);
    std::vector<std::string> kept;
    for (const std::string& name : contents)
        if (name != "Приказ.doc") {
            EXPECT_TRUE(name.starts_with("Приказ (прежняя копия от ")) << name;
            EXPECT_TRUE(name.ends_with(").doc")) << name;
            kept.push_back(ReadText(home.Folder() / Utf8Path(name)));
        }
    std::ranges::sort(kept);
    EXPECT_EQ(kept, (std::vector<std::string>{"second edit", firstEdit}));
    EXPECT_EQ(ReadFile(PathOf(order)), ReadFile(CarriedDocumentPath(order.fileName)));
}

TEST_F(Delivery, MakesTheFolderAgainWhenItWasDeleted)
{
    EnsureDocumentFolder();
    ASSERT_TRUE(fs::is_directory(home.Folder()));
    EnsureDocumentFolder(); // a folder that exists already is passed over
    fs::remove_all(home.Folder());
    ASSERT_EQ(DeliveryError(Entry("Button29")), std::nullopt);
    EXPECT_EQ(home.FolderContents(), std::vector<std::string>{"Таблицы.xls"});
}

TEST_F(Delivery, ReportsAFileThatStandsWhereTheFolderShould)
{
    WriteText(home.Folder(), "not a folder");
    EnsureDocumentFolder();
    EXPECT_EQ(DeliveryError(Entry("Button28")), CannotCreate(Entry("Button28")));
    EXPECT_EQ(ReadText(home.Folder()), "not a folder");
}

TEST_F(Delivery, ReportsAResourceTheExecutableDoesNotCarry)
{
    const TDocumentEntry missing{"Button99", "DOC19", "Лишний.doc", TDocumentFormat::dfWordBinary,
                                 512};
    EXPECT_EQ(DeliveryError(missing), "Resource DOC19 not found");
    EXPECT_TRUE(home.FolderContents().empty());
}

// A document held open by the application that shows it is neither replaced nor
// opened a second time; the earlier copy stays as it was.
TEST_F(Delivery, RefusesADocumentHeldOpen)
{
    const TDocumentEntry& order = Entry("Button28");
    const TDocumentEntry& tables = Entry("Button29");
    EnsureDocumentFolder();

    WriteText(PathOf(order), "being edited");
    const fs::path lockFile = home.Folder() / Utf8Path(".~lock.Приказ.doc#");
    WriteText(lockFile, ",user,host,18.12.2026 10:00,file:///home/user/.config/libreoffice/4;");
    EXPECT_EQ(DeliveryError(order), CannotCreate(order));
    fs::remove(lockFile);

    WriteText(PathOf(tables), "being edited");
    {
        const WriteLockHolder lock(PathOf(tables).string());
        ASSERT_TRUE(lock.Holds());
        EXPECT_EQ(DeliveryError(tables), CannotCreate(tables));
    }
    EXPECT_EQ(ReadText(PathOf(order)), "being edited");
    EXPECT_EQ(ReadText(PathOf(tables)), "being edited");
    EXPECT_EQ(home.FolderContents(), (std::vector<std::string>{"Приказ.doc", "Таблицы.xls"}));

    // Once released, the same click goes through; nothing was launched before it.
    ASSERT_EQ(DeliveryError(tables), std::nullopt);
    EXPECT_EQ(home.Launches(1), std::vector<std::string>{DocumentCatalog::PathOf(tables)});
}

TEST_F(Delivery, RefusesAReadOnlyFileAndLeavesNoTrace)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    GiveToUnprivilegedUser(home.Folder());
    WriteText(PathOf(order), "read-only copy");
    GiveToUnprivilegedUser(PathOf(order));
    fs::permissions(PathOf(order), fs::perms(0444));

    const ChildOutcome outcome = RunAsUnprivilegedUser([&] { DeliverDocument(order, nullptr); });
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.error, CannotCreate(order));
    EXPECT_EQ(ReadText(PathOf(order)), "read-only copy");
    EXPECT_EQ(home.FolderContents(), std::vector<std::string>{"Приказ.doc"});
}

TEST_F(Delivery, ReportsAShortWriteAndKeepsTheEarlierCopy)
{
    const TDocumentEntry& largest = Entry("Button6");
    EnsureDocumentFolder();
    WriteText(PathOf(largest), "earlier copy");

    const ChildOutcome outcome =
        RunWithFileSizeLimit(64 * 1024, [&] { DeliverDocument(largest, nullptr); });
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.error, "Stream write error");
    EXPECT_EQ(ReadText(PathOf(largest)), "earlier copy");
    EXPECT_EQ(home.FolderContents(), std::vector<std::string>{"МСФО для МСБ.doc"});
}

// What a delivery that was cut short left beside the document is judged by what it
// holds: the document or the start of it goes; anything else is the user's, such as a
// copy swapped aside just before the process died, or a file of the user's own that
// happens to be named as ours, and is kept in sight as an earlier copy. A delivery still
// running, and anything not named as ours or not a file, keeps its own.
TEST_F(Delivery, SettlesWhatACutShortDeliveryLeftByWhatItHolds)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    const std::string carried = ReadText(CarriedDocumentPath(order.fileName));
    const std::string whole = TemporaryName("Приказ.doc", 10, "a1B2c3");
    const std::string cutShort = TemporaryName("Приказ.doc", 10, "b1B2c3");
    const std::string empty = TemporaryName("Приказ.doc", 10, "c1B2c3");
    const std::string swapped = TemporaryName("Приказ.doc", 60, "notes1");
    const std::string running = TemporaryName("Приказ.doc", 0, "d4E5f6");
    const std::string folder = TemporaryName("Приказ.doc", 10, "g7H8i9");
    const std::pair<std::string, std::string> files[] = {
        {whole, carried},
        {cutShort, carried.substr(0, 1000)},
        {empty, ""},
        {swapped, "the user's edit"},
        {running, carried.substr(0, 10)},
        {".Приказ.doc.tamblor-old", "left"},
        {"Приказ.doc.backup", "left"},
    };
    for (const auto& [name, text] : files)
        WriteText(home.Folder() / Utf8Path(name), text);
    fs::create_directory(home.Folder() / Utf8Path(folder));

    ASSERT_EQ(DeliveryError(order), std::nullopt);
    std::vector<std::string> expected{running, folder, ".Приказ.doc.tamblor-old", "Приказ.doc",
                                      "Приказ.doc.backup"};
    std::ranges::sort(expected);
    std::vector<std::string> found;
    for (const std::string& name : home.FolderContents())
        if (name.starts_with("Приказ (прежняя копия от "))
            EXPECT_EQ(ReadText(home.Folder() / Utf8Path(name)), "the user's edit");
        else
            found.push_back(name);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(home.FolderContents().size(), expected.size() + 1);
}

TEST_F(Delivery, KeepsTheFilesPermissions)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    fs::permissions(PathOf(order), fs::perms(0600));
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(fs::status(PathOf(order)).permissions() & fs::perms::mask, fs::perms(0600));
}

} // namespace
