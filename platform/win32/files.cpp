#include "platform/files.h"

#include "platform/temporary_name.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cstring>
#include <vector>

// The file at the path is held open with no sharing from the check to the end: nothing
// else can write, rename or delete it meanwhile, and it is moved aside through that
// handle (SetFileInformationByHandle), which Windows and Wine both honour, so that the
// file compared is the very one replaced.
namespace platform {
namespace {

namespace temporary = temporary_name;

using UniqueHandle = std::unique_ptr<void, decltype(&CloseHandle)>;

UniqueHandle Owned(HANDLE handle)
{
    return {handle == INVALID_HANDLE_VALUE ? nullptr : handle, CloseHandle};
}

// Renames the file a handle holds, never replacing another.
bool RenameHeldFile(HANDLE file, const std::wstring& to)
{
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(to.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, to.data(), rename->FileNameLength);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(buffer.size()));
}

bool IsTakenName(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// A plain file on disk, which Wine's MoveFileExW would replace even when read-only.
bool IsReplaceable(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
           !(information.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY |
                                             FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

void RemoveStaleTemporaries(const std::wstring& folder, const std::string& name)
{
    const std::wstring pattern = folder + L'\\' + Widen(temporary::Prefix(name)) + L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (temporary::IsLeftOver(Narrow(found.cFileName), name) &&
            !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            DeleteFileW((folder + L'\\' + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

void CreateFolder(const std::string& path) noexcept
{
    CreateDirectoryW(Widen(path).c_str(), nullptr);
}

struct FileReplacement::Impl {
    std::string name;
    std::wstring folder;
    std::wstring target;
    std::wstring freshPath;
    UniqueHandle fresh{nullptr, CloseHandle};
    UniqueHandle held{nullptr, CloseHandle}; // the file that stood at the path
    bool freshStands = false;                // the new copy is under freshPath
    bool committed = false;
    bool kept = false;

    bool Create();
    std::wstring InFolder(const std::string& fileName) const
    {
        return folder + L'\\' + Widen(fileName);
    }
};

FileReplacement::FileReplacement(const std::string& path) : impl_(std::make_unique<Impl>())
{
    impl_->target = Widen(path);
    if (const auto slash = path.rfind('\\'); slash != std::string::npos) {
        impl_->name = path.substr(slash + 1);
        impl_->folder = Widen(path.substr(0, slash));
    }
}

FileReplacement::~FileReplacement()
{
    Impl& impl = *impl_;
    if (impl.held && impl.committed && !impl.kept) {
        FILE_DISPOSITION_INFO drop{TRUE};
        SetFileInformationByHandle(impl.held.get(), FileDispositionInfo, &drop, sizeof drop);
    }
    impl.fresh.reset();
    if (impl.freshStands)
        DeleteFileW(impl.freshPath.c_str());
}

bool FileReplacement::Impl::Create()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        freshPath = InFolder(temporary::Fresh(name));
        fresh = Owned(CreateFileW(freshPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (fresh || !IsTakenName(GetLastError()))
            break;
    }
    return freshStands = bool(fresh);
}

// An application that shows the document holds it open with no sharing, as word
// processors do, so that it cannot be opened here.
bool FileReplacement::Open()
{
    Impl& impl = *impl_;
    if (impl.name.empty())
        return false;
    RemoveStaleTemporaries(impl.folder, impl.name);
    impl.held = Owned(CreateFileW(impl.target.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (impl.held ? !IsReplaceable(impl.held.get()) : GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    return impl.Create();
}

bool FileReplacement::Write(std::span<const std::byte> bytes)
{
    DWORD written = 0;
    return WriteFile(impl_->fresh.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Flushed first, so that the name never points at a copy the disk does not hold yet.
bool FileReplacement::Commit()
{
    Impl& impl = *impl_;
    const bool flushed = FlushFileBuffers(impl.fresh.get());
    impl.fresh.reset();
    if (!flushed)
        return false;
    const std::wstring aside = impl.InFolder(temporary::Fresh(impl.name));
    if (impl.held && !RenameHeldFile(impl.held.get(), aside))
        return false;
    if (!MoveFileExW(impl.freshPath.c_str(), impl.target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        if (impl.held)
            RenameHeldFile(impl.held.get(), impl.target);
        return false;
    }
    impl.freshStands = false;
    return impl.committed = true;
}

std::optional<bool> FileReplacement::ReplacedHolds(std::span<const std::byte> bytes) const
{
    const HANDLE file = impl_->held.get();
    LARGE_INTEGER size{};
    if (file == nullptr)
        return std::nullopt;
    if (!GetFileSizeEx(file, &size) || ULONGLONG(size.QuadPart) != bytes.size())
        return false;
    if (bytes.empty())
        return true;
    // Compared through a mapping of the file: no copy of it is read into memory.
    const UniqueHandle mapping{CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr),
                               CloseHandle};
    if (!mapping)
        return false;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr)
        return false;
    const bool same = std::memcmp(view, bytes.data(), bytes.size()) == 0;
    UnmapViewOfFile(view);
    return same;
}

std::optional<std::tm> FileReplacement::ReplacedModificationTime() const
{
    FILETIME written{};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!impl_->held || !GetFileTime(impl_->held.get(), nullptr, nullptr, &written) ||
        !FileTimeToSystemTime(&written, &universal) ||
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

FileReplacement::Keeping FileReplacement::KeepReplacedAs(const std::string& fileName)
{
    if (RenameHeldFile(impl_->held.get(), impl_->InFolder(fileName))) {
        impl_->kept = true;
        return Keeping::kept;
    }
    return IsTakenName(GetLastError()) ? Keeping::nameTaken : Keeping::failed;
}

void FileReplacement::Restore() noexcept
{
    Impl& impl = *impl_;
    if (!impl.committed || !MoveFileExW(impl.target.c_str(), impl.freshPath.c_str(), 0))
        return;
    impl.freshStands = true;
    impl.committed = false;
    if (impl.held)
        RenameHeldFile(impl.held.get(), impl.target);
}

} // namespace platform
