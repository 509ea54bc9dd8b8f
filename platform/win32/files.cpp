#include "platform/files.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {

using UniqueHandle = std::unique_ptr<void, decltype(&CloseHandle)>;

UniqueHandle OpenExisting(const std::wstring& path, DWORD access, DWORD sharing)
{
    const HANDLE file = CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    return {file == INVALID_HANDLE_VALUE ? nullptr : file, CloseHandle};
}

// Asked before any temporary file exists, and of the target itself, because Wine's
// MoveFileExW replaces a read-only file and its ReplaceFileW leaves a temporary file of
// its own behind under a sharing violation. An application that shows the document
// holds it open with no sharing, as word processors do.
bool CanReplace(const std::wstring& target)
{
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return OpenExisting(target, GENERIC_WRITE, 0) != nullptr;
}

std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.rfind(L'\\'));
}

} // namespace

void CreateFolder(const std::string& path) noexcept
{
    CreateDirectoryW(Widen(path).c_str(), nullptr);
}

struct FileReplacement::Impl {
    std::wstring target;
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool committed = false;

    void Close()
    {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
};

FileReplacement::FileReplacement(const std::string& path) : impl_(std::make_unique<Impl>())
{
    impl_->target = Widen(path);
}

FileReplacement::~FileReplacement()
{
    impl_->Close();
    if (!impl_->committed && !impl_->temporary.empty())
        DeleteFileW(impl_->temporary.c_str());
}

// The new copy is made in the target's own folder, so that putting it in place is a
// rename on one volume.
bool FileReplacement::Open()
{
    if (!CanReplace(impl_->target))
        return false;
    wchar_t temporary[MAX_PATH];
    if (GetTempFileNameW(FolderOf(impl_->target).c_str(), L"tam", 0, temporary) == 0)
        return false;
    impl_->temporary = temporary;
    impl_->file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return impl_->file != INVALID_HANDLE_VALUE;
}

bool FileReplacement::Write(std::span<const std::byte> bytes)
{
    DWORD written = 0;
    return WriteFile(impl_->file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Flushed first, so that the name never points at a copy the disk does not hold yet.
bool FileReplacement::Commit()
{
    const bool flushed = FlushFileBuffers(impl_->file);
    impl_->Close();
    impl_->committed = flushed && MoveFileExW(impl_->temporary.c_str(), impl_->target.c_str(),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return impl_->committed;
}

std::optional<bool> FileHoldsBytes(const std::string& path, std::span<const std::byte> bytes)
{
    const std::wstring name = Widen(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    if (data.nFileSizeHigh != 0 || data.nFileSizeLow != bytes.size())
        return false;
    if (bytes.empty())
        return true;
    // Compared through a mapping of the file: no copy of it is read into memory.
    const UniqueHandle file =
        OpenExisting(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!file)
        return false;
    const UniqueHandle mapping{
        CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr), CloseHandle};
    if (!mapping)
        return false;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr)
        return false;
    const bool same = std::memcmp(view, bytes.data(), bytes.size()) == 0;
    UnmapViewOfFile(view);
    return same;
}

std::optional<std::tm> LocalModificationTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToSystemTime(&data.ftLastWriteTime, &universal) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        return std::nullopt;
    std::tm time{};
    time.tm_year = local.wYear - 1900;
    time.tm_mon = local.wMonth - 1;
    time.tm_mday = local.wDay;
    time.tm_wday = local.wDayOfWeek;
    time.tm_hour = local.wHour;
    time.tm_min = local.wMinute;
    time.tm_sec = local.wSecond;
    time.tm_isdst = -1;
    return time;
}

bool KeepCopy(const std::string& path, const std::string& copyPath)
{
    return CopyFileW(Widen(path).c_str(), Widen(copyPath).c_str(), /*bFailIfExists=*/TRUE);
}

void RemoveFile(const std::string& path) noexcept
{
    DeleteFileW(Widen(path).c_str());
}

} // namespace platform
