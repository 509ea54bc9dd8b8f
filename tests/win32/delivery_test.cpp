// Delivery on Windows' own file system, through the real shell, with each failure
// provoked as a user meets it.
#include "tests/win32/support.h"

#include "tests/support/delivery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using wintest::HeldFile;

namespace {

const fs::path kFolder = L"c:\\Tamblor";

std::vector<std::byte> Carried(const TDocumentEntry& entry)
{
    return ReadFile(CarriedDocumentPath(entry.fileName));
}

std::string Launch(const TDocumentEntry& entry)
{
    return std::to_string(SW_RESTORE) + ' ' + DocumentCatalog::PathOf(entry);
}

// Written as a user's edit, all with one modification time, so that the names under
// which the edits are kept are bound to collide.
void Edit(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(text.size()));
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    const SYSTEMTIME moment{2024, 3, 0, 14, 9, 26, 53, 0};
    FILETIME time{};
    SystemTimeToFileTime(&moment, &time);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

std::vector<std::string> FolderContents()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kFolder)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::ranges::sort(names);
    return names;
}

void ClearAttributes(const fs::path& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A read-only file in it would keep the folder from being removed.
void RemoveFolder()
{
    if (fs::is_directory(kFolder))
        for (const fs::directory_entry& entry : fs::directory_iterator(kFolder))
            ClearAttributes(entry.path());
    fs::remove_all(kFolder);
}

class Delivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveFolder();
        wintest::ForgetLaunches();
    }
};

TEST_F(Delivery, WritesEveryDocumentAndAsksTheShellToOpenItRestored)
{
    std::vector<std::string> expectedLaunches;
    for (const TDocumentEntry& entry : DocumentCatalog::All()) {
        ASSERT_EQ(DeliveryError(entry), std::nullopt) << entry.fileName;
        EXPECT_EQ(ReadFile(PathOf(entry)), Carried(entry)) << entry.fileName;
        expectedLaunches.push_back(Launch(entry));
    }
    EXPECT_EQ(FolderContents().size(), 18u);
    std::ranges::sort(expectedLaunches);
    EXPECT_EQ(wintest::Launches(expectedLaunches.size()), expectedLaunches);
}

TEST_F(Delivery, ReplacesTheCopyAndKeepsEveryChangedOneUnderANameOfItsOwn)
{
    const TDocumentEntry& order = Entry("Button28");
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Приказ.doc"});

    const std::string firstEdit(order.size + 4096, 'x');
    Edit(PathOf(order), firstEdit);
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(fs::file_size(PathOf(order)), order.size);
    Edit(PathOf(order), "second edit");
    ASSERT_EQ(DeliveryError(order), std::nullopt);

    EXPECT_EQ(ReadFile(PathOf(order)), Carried(order));
    std::vector<std::string> kept;
    for (const std::string& name : FolderContents())
        if (name != "Приказ.doc") {
            EXPECT_TRUE(name.starts_with("Приказ (прежняя копия от 2024-03-14 ")) << name;
            kept.push_back(ReadText(kFolder / Utf8Path(name)));
        }
    std::ranges::sort(kept);
    EXPECT_EQ(kept, (std::vector<std::string>{"second edit", firstEdit}));
}

TEST_F(Delivery, MakesTheFolderAgainWhenItWasDeleted)
{
    EnsureDocumentFolder();
    ASSERT_TRUE(fs::is_directory(kFolder));
    EnsureDocumentFolder();
    fs::remove_all(kFolder);
    ASSERT_EQ(DeliveryError(Entry("Button29")), std::nullopt);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Таблицы.xls"});
}

// Each failure leaves the earlier copy as it was, no file of the delivery's own behind,
// and nothing opened.
TEST_F(Delivery, ReportsAFileThatCannotBeReplacedAndLeavesTheEarlierCopy)
{
    const TDocumentEntry& order = Entry("Button28");
    struct Case {
        const char* situation;
        std::function<std::shared_ptr<void>()> provoke; // what it returns lasts the delivery
    };
    const Case cases[] = {
        {"read-only",
         [&] {
             SetFileAttributesW(PathOf(order).c_str(), FILE_ATTRIBUTE_READONLY);
             return nullptr;
         }},
        {"held open by another program",
         [&] {
             auto held = std::make_shared<HeldFile>(PathOf(order));
             EXPECT_TRUE(held->Held());
             return held;
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        EnsureDocumentFolder();
        Edit(PathOf(order), "the earlier copy");
        {
            const auto provoked = c.provoke();
            EXPECT_EQ(DeliveryError(order), "Cannot create file c:\\Tamblor\\Приказ.doc")
                << c.situation;
        }
        ClearAttributes(PathOf(order));
        EXPECT_EQ(FolderContents(), std::vector<std::string>{"Приказ.doc"}) << c.situation;
        EXPECT_EQ(ReadText(PathOf(order)), "the earlier copy") << c.situation;
    }
    ASSERT_EQ(DeliveryError(Entry("Button29")), std::nullopt);
    EXPECT_EQ(wintest::Launches(1), std::vector<std::string>{Launch(Entry("Button29"))});
}

TEST_F(Delivery, ReportsTheFullPathWhenAFileStandsWhereTheFolderShould)
{
    Edit(kFolder, "not a folder");
    EXPECT_EQ(DeliveryError(Entry("Button28")), "Cannot create file c:\\Tamblor\\Приказ.doc");
    EXPECT_EQ(ReadText(kFolder), "not a folder");
    fs::remove(kFolder);
}

// Run on its own, under a file-size limit set from outside: a program under Wine has no
// way to set one on itself.
TEST_F(Delivery, UnderAFileSizeLimitReportsAShortWriteAndKeepsTheEarlierCopy)
{
    const TDocumentEntry& largest = Entry("Button6");
    EnsureDocumentFolder();
    Edit(PathOf(largest), "the earlier copy");
    EXPECT_EQ(DeliveryError(largest), "Stream write error");
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"МСФО для МСБ.doc"});
    EXPECT_EQ(ReadText(PathOf(largest)), "the earlier copy");
}

TEST_F(Delivery, WritesNothingForADocumentTheExecutableDoesNotCarry)
{
    const TDocumentEntry missing{"Button99", "DOC19", "Нет такого.doc",
                                 TDocumentFormat::dfWordBinary, 1};
    EXPECT_EQ(DeliveryError(missing), "Resource DOC19 not found");
    EXPECT_TRUE(FolderContents().empty());
}

} // namespace
