// The delivery as both builds must do it, on each build's own file system and desktop.
#include "tests/support/delivery.h"
#include "tests/support/delivery_folder.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Delivery = DeliveryFolder;

std::string Carried(const TDocumentEntry& entry)
{
    return ReadText(CarriedDocumentPath(entry.fileName));
}

TEST_F(Delivery, WritesEveryDocumentAndAsksTheDesktopToOpenIt)
{
    std::vector<std::string> expectedLaunches;
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        ASSERT_EQ(DeliveryError(entry), std::nullopt) << entry.fileName;
        EXPECT_EQ(ReadText(PathOf(entry)), Carried(entry)) << entry.fileName;
        expectedLaunches.push_back(LaunchOf(entry));
    }
    EXPECT_EQ(Contents().size(), 18u);
    std::ranges::sort(expectedLaunches);
    EXPECT_EQ(Launches(expectedLaunches.size()), expectedLaunches);
}

TEST_F(Delivery, ReplacesAnIdenticalCopyAndKeepsEveryChangedOneUnderANameOfItsOwn)
{
    const TDocumentEntry& order = Entry("Button28");
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(Contents(), std::vector<std::string>{"Приказ.doc"});

    // Larger than the document, and then changed a second time within the same second.
    const std::string firstEdit(order.size + 4096, 'x');
    Edit(PathOf(order), firstEdit);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(fs::file_size(PathOf(order)), order.size);
    Edit(PathOf(order), "second edit");
    ASSERT_EQ(DeliveryError(order), std::nullopt);

    EXPECT_EQ(ReadText(PathOf(order)), Carried(order));
    std::vector<std::string> kept;
    for (const std::string& name : Contents())
        if (name != "Приказ.doc") {
            EXPECT_TRUE(name.starts_with("Приказ (прежняя копия от ")) << name;
            EXPECT_TRUE(name.ends_with(").doc")) << name;
            kept.push_back(ReadText(Folder() / Utf8Path(name)));
        }
    std::ranges::sort(kept);
    EXPECT_EQ(kept, (std::vector<std::string>{"second edit", firstEdit}));
}

TEST_F(Delivery, MakesTheFolderAgainWhenItWasDeleted)
{
    EnsureDocumentFolder();
    ASSERT_TRUE(fs::is_directory(Folder()));
    EnsureDocumentFolder(); // a folder that exists already is passed over
    fs::remove_all(Folder());
    ASSERT_EQ(DeliveryError(Entry("Button29")), std::nullopt);
    EXPECT_EQ(Contents(), std::vector<std::string>{"Таблицы.xls"});
}

TEST_F(Delivery, ReportsTheFullPathWhenAFileStandsWhereTheFolderShould)
{
    Edit(Folder(), "not a folder");
    EnsureDocumentFolder();
    EXPECT_EQ(DeliveryError(Entry("Button28")), CannotCreate(Entry("Button28")));
    EXPECT_EQ(ReadText(Folder()), "not a folder");
    fs::remove(Folder());
}

TEST_F(Delivery, WritesNothingForADocumentTheExecutableDoesNotCarry)
{
    const TDocumentEntry missing{"Button99", "DOC19", "Лишний.doc", TDocumentFormat::dfWordBinary,
                                 512};
    EXPECT_EQ(DeliveryError(missing), "Resource DOC19 not found");
    EXPECT_TRUE(Contents().empty());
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
    const std::string carried = Carried(order);
    const std::string running = TemporaryName("Приказ.doc", 0, "d4E5f6");
    const std::string folder = TemporaryName("Приказ.doc", 10, "g7H8i9");
    const std::pair<std::string, std::string> files[] = {
        {TemporaryName("Приказ.doc", 10, "a1B2c3"), carried},
        {TemporaryName("Приказ.doc", 10, "b1B2c3"), carried.substr(0, 1000)},
        {TemporaryName("Приказ.doc", 10, "c1B2c3"), ""},
        {TemporaryName("Приказ.doc", 60, "notes1"), "the user's edit"},
        {running, carried.substr(0, 10)},
        {".Приказ.doc.tamblor-old", "left"},
        {"Приказ.doc.backup", "left"},
    };
    for (const auto& [name, text] : files)
        Edit(Folder() / Utf8Path(name), text);
    fs::create_directory(Folder() / Utf8Path(folder));

    ASSERT_EQ(DeliveryError(order), std::nullopt);
    std::vector<std::string> expected{running, folder, ".Приказ.doc.tamblor-old", "Приказ.doc",
                                      "Приказ.doc.backup"};
    std::ranges::sort(expected);
    std::vector<std::string> found;
    for (const std::string& name : Contents())
        if (name.starts_with("Приказ (прежняя копия от "))
            EXPECT_EQ(ReadText(Folder() / Utf8Path(name)), "the user's edit");
        else
            found.push_back(name);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Contents().size(), expected.size() + 1);
}

} // namespace
