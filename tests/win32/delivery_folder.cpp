#include "tests/support/delivery_folder.h"

#include "tests/support/delivery.h"

#include "tests/win32/support.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const fs::path kFolder = L"c:\\Tamblor";

// A read-only file in it would keep the folder from being removed. A folder that is a
// file system of its own stays, emptied.
void RemoveFolder()
{
    std::error_code ignored;
    if (fs::is_directory(kFolder))
        for (const fs::directory_entry& entry : fs::directory_iterator(kFolder)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            fs::remove_all(entry.path(), ignored);
        }
    fs::remove(kFolder, ignored);
}

} // namespace

struct DeliveryFolder::Impl {};

DeliveryFolder::DeliveryFolder() : impl_(std::make_unique<Impl>())
{
    StartAfresh();
}

DeliveryFolder::~DeliveryFolder() = default;

void DeliveryFolder::StartAfresh()
{
    RemoveFolder();
    wintest::ForgetLaunches();
}

fs::path DeliveryFolder::Folder() const
{
    return kFolder;
}

std::vector<std::string> DeliveryFolder::Contents() const
{
    std::vector<std::string> names;
    if (fs::is_directory(kFolder))
        for (const fs::directory_entry& entry : fs::directory_iterator(kFolder)) {
            const std::u8string name = entry.path().filename().u8string();
            names.emplace_back(name.begin(), name.end());
        }
    std::ranges::sort(names);
    return names;
}

std::vector<std::string> DeliveryFolder::Launches(std::size_t expected) const
{
    return wintest::Launches(expected);
}

std::string DeliveryFolder::LaunchOf(const TDocumentEntry& entry) const
{
    return std::to_string(SW_RESTORE) + ' ' + DocumentCatalog::PathOf(entry);
}

// All with one modification time, so that the names under which edits are kept are
// bound to collide.
void DeliveryFolder::Edit(const fs::path& path, std::string_view text) const
{
    WriteText(path, text);
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    const SYSTEMTIME moment{2024, 3, 0, 14, 9, 26, 53, 0};
    FILETIME time{};
    SystemTimeToFileTime(&moment, &time);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}
