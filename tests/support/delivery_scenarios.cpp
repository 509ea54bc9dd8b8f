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

// What a delivery that was cut short left in its own folder is judged by what it holds
// and by its mark: a new copy that never went in goes, whatever it holds, as does the
// whole document; anything else is the user's, such as a copy swapped aside just before
// the process died, also an empty one or the first part of the document, which a save
// in place holds while it writes, and is kept in sight as an earlier copy. Anything not
// named as a delivery of this document names its files, or not a file, stays.
TEST_F(Delivery, SettlesWhatACutShortDeliveryLeftByWhatItHolds)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    fs::create_directory(Folder() / ".tamblor");
    const std::string carried = Carried(order);
    const std::string part = carried.substr(0, 1000);
    const std::pair<fs::path, std::string> files[] = {
        {OwnFile("Приказ.doc", "a1B2c3d4"), carried},
        {OwnFile("Приказ.doc", "b1B2c3d4"), part},
        {OwnFile("Приказ.doc", "c1B2c3d4"), ""},
        {OwnFile("Приказ.doc", "notes123"), "the user's edit"},
        {OwnFile("Приказ.doc", "e1B2c3d4", true), part},
        {OwnFile("Приказ.doc", "f1B2c3d4", true), std::string(carried.size(), '\0')},
        {OwnFile("Таблицы.xls", "a1B2c3d4"), "left"},
        {Utf8Path(".tamblor/.Приказ.doc.tamblor-old"), "left"},
    };
    for (const auto& [name, text] : files)
        Edit(Folder() / name, text);
    fs::create_directory(Folder() / OwnFile("Приказ.doc", "g7H8i9j0"));

    ASSERT_EQ(DeliveryError(order), std::nullopt);
    std::vector<std::string> kept;
    std::vector<std::string> found;
    for (const std::string& name : Contents())
        if (name.starts_with("Приказ (прежняя копия от "))
            kept.push_back(ReadText(Folder() / Utf8Path(name)));
        else if (!name.starts_with(".tamblor"))
            found.push_back(name);
    std::vector<std::string> expected{"", part, "the user's edit"};
    std::ranges::sort(kept);
    std::ranges::sort(expected);
    EXPECT_TRUE(kept == expected) << kept.size() << " kept";
    EXPECT_EQ(found, std::vector<std::string>{"Приказ.doc"});
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder() / ".tamblor")) {
        const std::u8string name = entry.path().filename().u8string();
        left.emplace_back(name.begin(), name.end());
    }
    std::ranges::sort(left);
    EXPECT_EQ(left,
              (std::vector<std::string>{".Приказ.doc.tamblor-g7H8i9j0", ".Приказ.doc.tamblor-old",
                                        ".Таблицы.xls.tamblor-a1B2c3d4"}));
}

} // namespace
