// Delivery on Windows' own file system, through the real shell, with each failure
// provoked as a user meets it.
#include "tests/win32/support.h"

#include "tests/support/delivery.h"
#include "tests/support/delivery_folder.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

void ClearAttributes(const fs::path& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

using Delivery = DeliveryFolder;

// Each failure leaves the earlier copy as it was, no file of the delivery's own behind,
// and nothing opened.
TEST_F(Delivery, ReportsAFileThatCannotBeReplacedAndLeavesTheEarlierCopy)
{
    const TDocumentEntry& order = Entry("Button28");
    struct Case {
        const char* situation;
        std::function<std::shared_ptr<void>()> provoke; // what it returns lasts the delivery
        DWORD error;
    };
    const Case cases[] = {
        {"read-only",
         [&] {
             SetFileAttributesW(PathOf(order).c_str(), FILE_ATTRIBUTE_READONLY);
             return nullptr;
         },
         ERROR_ACCESS_DENIED},
        {"held open by another program",
         [&] {
             auto held = std::make_shared<HeldFile>(PathOf(order));
             EXPECT_TRUE(held->Held());
             return held;
         },
         ERROR_SHARING_VIOLATION},
    };
    for (const Case& c : cases) {
        StartAfresh();
        EnsureDocumentFolder();
        Edit(PathOf(order), "the earlier copy");
        {
            const auto provoked = c.provoke();
            EXPECT_EQ(DeliveryRefusal(order),
                      (Refusal{"Cannot create file c:\\Tamblor\\Приказ.doc",
                               Because(platform::Step::CheckFile, int(c.error))}))
                << c.situation;
        }
        ClearAttributes(PathOf(order));
        EXPECT_EQ(Contents(), std::vector<std::string>{"Приказ.doc"}) << c.situation;
        EXPECT_EQ(ReadText(PathOf(order)), "the earlier copy") << c.situation;
    }
    ASSERT_EQ(DeliveryError(Entry("Button29")), std::nullopt);
    EXPECT_EQ(Launches(1), std::vector<std::string>{LaunchOf(Entry("Button29"))});
}

// Run on its own, under a file-size limit set from outside: a program under Wine has no
// way to set one on itself.
TEST_F(Delivery, UnderAFileSizeLimitReportsAShortWriteAndKeepsTheEarlierCopy)
{
    const TDocumentEntry& largest =
        std::ranges::max(DocumentCatalog::All(), {}, &TDocumentEntry::size);
    EnsureDocumentFolder();
    Edit(PathOf(largest), "the earlier copy");
    EXPECT_EQ(DeliveryRefusal(largest),
              (Refusal{"Stream write error", platform::Status(platform::Step::WriteCutShort, {})}));
    EXPECT_EQ(Contents(), std::vector<std::string>{std::string(largest.fileName)});
    EXPECT_EQ(ReadText(PathOf(largest)), "the earlier copy");
}

// Refused, and left as it is together with what it leads to.
TEST_F(Delivery, RefusesAFolderOrALinkAtTheDocumentsPath)
{
    const fs::path path = PathOf(Entry("Button28"));
    const fs::path outside = L"c:\\outside.txt";
    struct Case {
        const char* what;
        std::function<bool()> make; // false where this system cannot make it
    };
    const Case cases[] = {
        {"a folder", [&] { return fs::create_directories(path / L"inside"); }},
        {"a symbolic link to a file outside the folder",
         [&] {
             return CreateSymbolicLinkW(path.c_str(), outside.c_str(), 0) && fs::is_symlink(path);
         }},
    };
    // What Windows answers a write to either.
    const Refusal refused{"Cannot create file c:\\Tamblor\\Приказ.doc",
                          Because(platform::Step::CheckFile, ERROR_ACCESS_DENIED)};
    for (const Case& c : cases) {
        StartAfresh();
        EnsureDocumentFolder();
        Edit(outside, "the user's own file");
        if (!c.make()) {
            std::printf("not tried, this system cannot make it: %s\n", c.what);
            continue;
        }
        const auto contents = Contents();
        const fs::file_type type = fs::symlink_status(path).type();
        EXPECT_EQ(DeliveryRefusal(Entry("Button28")), refused) << c.what;
        EXPECT_EQ(Contents(), contents) << c.what;
        EXPECT_EQ(fs::symlink_status(path).type(), type) << c.what;
        EXPECT_EQ(ReadText(outside), "the user's own file") << c.what;
    }
    fs::remove(outside);
}

// From the check to the replacement nothing else can write the file or save over it, so
// the file compared is the one replaced.
TEST_F(Delivery, HoldsTheFileFromTheCheckToTheReplacement)
{
    const TDocumentEntry& order = Entry("Button28");
    EnsureDocumentFolder();
    Edit(PathOf(order), "the user's copy");
    const auto carried = Carried(order);
    platform::FileReplacement file(DocumentCatalog::PlaceOf(order));
    ASSERT_EQ(file.Open(), platform::Status());
    ASSERT_EQ(file.Write(carried), platform::Status());

    const HANDLE writer =
        CreateFileW(PathOf(order).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    const fs::path saving = kFolder / L"saving.tmp";
    Edit(saving, "saved meanwhile");
    EXPECT_FALSE(MoveFileExW(saving.c_str(), PathOf(order).c_str(), MOVEFILE_REPLACE_EXISTING));

    ASSERT_EQ(file.Commit(), platform::Status());
    const std::string_view earlier = "the user's copy";
    ASSERT_NE(file.Replaced(), nullptr);
    EXPECT_TRUE(file.Replaced()->Holds(std::as_bytes(std::span(earlier))));
    EXPECT_EQ(ReadFile(PathOf(order)), carried);
    EXPECT_EQ(ReadText(saving), "saved meanwhile");
}

// Run on its own, with the folder on a disk that has room for one file more than the
// user's copy: the new copy fits, a copy of the user's would not.
TEST_F(Delivery, OnAFullDiskStillKeepsTheChangedCopyUnderItsName)
{
    const TDocumentEntry& order = Entry("Button28");
    Edit(PathOf(order), "changed by the user");
    ASSERT_EQ(DeliveryError(order), std::nullopt);
    EXPECT_EQ(ReadFile(PathOf(order)), Carried(order));
    const auto contents = Contents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(ReadText(kFolder / Utf8Path(contents[0])), "changed by the user");
}

} // namespace
