#include "platform/files.h"

#include "platform/detail/temporary_name.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <array>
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

struct SearchCloser {
    void operator()(HANDLE search) const { FindClose(search); }
};
using UniqueSearch = std::unique_ptr<void, SearchCloser>;

UniqueSearch OwnedSearch(HANDLE search)
{
    return UniqueSearch(search == INVALID_HANDLE_VALUE ? nullptr : search);
}

// The file's identity on its volume, to tell the new copy from a file that took its place.
std::optional<ULONGLONG> IdentityOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information))
        return std::nullopt;
    return (ULONGLONG(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
}

// Renames the file a handle holds, never replacing another; where asked, tells the
// call's error, read before the buffer goes.
bool RenameHeldFile(HANDLE file, const std::wstring& to, DWORD* error = nullptr)
{
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = DWORD(to.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, to.data(), rename->FileNameLength);
    const bool renamed =
        SetFileInformationByHandle(file, FileRenameInfo, rename, DWORD(buffer.size()));
    if (error)
        *error = renamed ? ERROR_SUCCESS : GetLastError();
    return renamed;
}

Status Failed(Step step, DWORD error)
{
    return Status::System(step, int(error));
}

bool IsTakenName(DWORD error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// A plain file on disk, which Wine's MoveFileExW would replace even when read-only; for
// anything else, the error that Windows gives a write to it.
DWORD ReplaceableError(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK)
        return ERROR_ACCESS_DENIED;
    if (!GetFileInformationByHandle(file, &information))
        return GetLastError();
    return information.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY |
                                           FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)
               ? ERROR_ACCESS_DENIED
               : ERROR_SUCCESS;
}

bool IsReplaceable(HANDLE file)
{
    return ReplaceableError(file) == ERROR_SUCCESS;
}

// The path the system reaches the file by, every link on the way resolved; empty when
// it cannot tell.
std::wstring FinalPathOf(HANDLE file)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file, path.data(), DWORD(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        const bool fits = length < path.size();
        path.resize(length);
        if (fits)
            return path;
    }
}

// To read its attributes alone, which no other handle's lack of sharing keeps from.
UniqueHandle OpenToLookAt(const std::wstring& path, DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT)
{
    return Owned(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, flags, nullptr));
}

std::optional<ULONGLONG> IdentityAt(const std::wstring& path)
{
    const UniqueHandle file = OpenToLookAt(path);
    return file ? IdentityOf(file.get()) : std::nullopt;
}

// A name in the replacements' own folder, as the document folder reaches it.
std::wstring OwnRelative(const wchar_t* fileName)
{
    return Widen(std::string(temporary::kFolder)) + L'\\' + fileName;
}

// With no sharing, so that nothing else changes it while it is judged and kept; where
// asked, tells the call's error.
UniqueHandle OpenToSetAside(const std::wstring& path, DWORD access, DWORD* error = nullptr)
{
    const HANDLE file = CreateFileW(path.c_str(), access | DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (error)
        *error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    return Owned(file);
}

bool ReadAt(HANDLE file, std::uint64_t at, std::span<std::byte> into, DWORD& got)
{
    OVERLAPPED position{};
    position.Offset = DWORD(at);
    position.OffsetHigh = DWORD(at >> 32);
    return ReadFile(file, into.data(), DWORD(into.size()), &got, &position);
}

} // namespace

struct SetAsideFile::Impl {
    std::wstring folder; // the document folder
    UniqueHandle file{nullptr, CloseHandle};
    bool newCopy = false;
};

SetAsideFile::SetAsideFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SetAsideFile::~SetAsideFile() = default;
SetAsideFile::SetAsideFile(SetAsideFile&&) noexcept = default;
SetAsideFile& SetAsideFile::operator=(SetAsideFile&&) noexcept = default;

namespace {

SetAsideFile SetAside(const std::wstring& folder, UniqueHandle file, bool newCopy = false)
{
    return SetAsideFile(
        std::make_unique<SetAsideFile::Impl>(SetAsideFile::Impl{folder, std::move(file), newCopy}));
}

} // namespace

// Read in slices rather than mapped, so that no view outlives a failure half-way.
bool SetAsideFile::Holds(std::span<const std::byte> document) const
{
    const HANDLE file = impl_->file.get();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || ULONGLONG(size.QuadPart) != document.size())
        return false;
    std::array<std::byte, 32 * 1024> slice;
    for (std::uint64_t at = 0; at < ULONGLONG(size.QuadPart);) {
        const std::size_t wanted = std::min<std::uint64_t>(slice.size(), size.QuadPart - at);
        DWORD got = 0;
        if (!ReadAt(file, at, std::span(slice).first(wanted), got) || got == 0 ||
            std::memcmp(slice.data(), document.data() + at, got) != 0)
            return false;
        at += got;
    }
    return true;
}

bool SetAsideFile::IsNewCopy() const
{
    return impl_->newCopy;
}

// A delivery here never gives a file a second name.
bool SetAsideFile::AlsoStandsInSight() const
{
    return false;
}

std::optional<std::tm> SetAsideFile::ModificationTime() const
{
    FILETIME written{};
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!GetFileTime(impl_->file.get(), nullptr, nullptr, &written) ||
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

Status SetAsideFile::KeepAs(const std::string& fileName)
{
    DWORD error = ERROR_SUCCESS;
    if (RenameHeldFile(impl_->file.get(), impl_->folder + L'\\' + Widen(fileName), &error))
        return {};
    // Told the same way on both builds, whichever of its two errors the system gave.
    if (IsTakenName(error))
        return {Step::KeepReplaced, std::make_error_code(std::errc::file_exists)};
    return Failed(Step::KeepReplaced, error);
}

void SetAsideFile::Drop() noexcept
{
    FILE_DISPOSITION_INFO drop{TRUE};
    SetFileInformationByHandle(impl_->file.get(), FileDispositionInfo, &drop, sizeof drop);
    impl_->file.reset();
}

void CreateFolder(const std::string& path) noexcept
{
    CreateDirectoryW(Widen(path).c_str(), nullptr);
}

struct FileReplacement::Impl {
    std::string name;
    std::wstring folder;
    std::wstring own; // the replacements' own folder in it
    std::wstring target;
    std::wstring freshPath;
    std::wstring folderFinalPath;
    UniqueHandle fresh{nullptr, CloseHandle};
    UniqueHandle held{nullptr, CloseHandle}; // the file that stood at the path
    std::wstring heldAlsoAt;                 // a hidden second name of the held file
    std::optional<ULONGLONG> freshIdentity;
    bool opened = false;
    bool freshStands = false; // the new copy is under freshPath
    bool committed = false;
    std::optional<SetAsideFile> replaced;

    Status Create();
    bool IsOwnFile(HANDLE file, const std::wstring& fileName) const;
    bool IsSecondNameOfHeld(const std::wstring& fileName) const;
    bool LinkHeldAside();
    bool ReplaceLinked();
    bool RevealFresh() const;
    std::wstring InOwnFolder(const std::string& fileName) const
    {
        return own + L'\\' + Widen(fileName);
    }
};

// Under Wine a Unix symbolic link opens as the file it leads to, with nothing in its
// attributes to show it: only a file whose own path is this one in the folder is ours.
bool FileReplacement::Impl::IsOwnFile(HANDLE file, const std::wstring& fileName) const
{
    const std::wstring own = folderFinalPath + L'\\' + fileName;
    const std::wstring final = FinalPathOf(file);
    return !folderFinalPath.empty() && IsReplaceable(file) &&
           CompareStringOrdinal(final.c_str(), int(final.size()), own.c_str(), int(own.size()),
                                TRUE) == CSTR_EQUAL;
}

bool FileReplacement::Impl::IsSecondNameOfHeld(const std::wstring& fileName) const
{
    const UniqueHandle file = OpenToLookAt(folder + L'\\' + fileName);
    return file && IsOwnFile(file.get(), fileName) &&
           IdentityOf(file.get()) == IdentityOf(held.get());
}

// The held file takes its hidden name as a second one, so that its own name stays taken
// until the new copy replaces it. The link is made by name: held with no sharing, the
// file cannot be renamed or removed meanwhile, so the name is still its own. A second
// name that a delivery cut short gave it is taken again.
bool FileReplacement::Impl::LinkHeldAside()
{
    if (!heldAlsoAt.empty())
        return true;
    const std::wstring aside = InOwnFolder(temporary::Fresh(name, false));
    if (!CreateHardLinkW(aside.c_str(), target.c_str(), nullptr))
        return false;
    heldAlsoAt = aside;
    return true;
}

// Let go for the system to replace its name, the held file is held again under its
// hidden one. A save that took the name meanwhile is not replaced, and it is then the
// hidden name alone that holds the file, kept as any changed copy is; where the file
// still stands at its own name, the second one goes. A file that cannot be held again
// stays under the hidden name for a later delivery, and this one fails rather than say
// that it is done.
bool FileReplacement::Impl::ReplaceLinked()
{
    const std::optional<ULONGLONG> identity = IdentityOf(held.get());
    held.reset();
    // A save by rename between this look and the move would be replaced: Windows has
    // no replacing move that checks what it replaces.
    if (identity && IdentityAt(target) == identity && RevealFresh() &&
        MoveFileExW(freshPath.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        freshStands = false;
        committed = true;
    }
    UniqueHandle aside = OpenToSetAside(heldAlsoAt, GENERIC_READ);
    if (!aside || IdentityOf(aside.get()) != identity)
        return false;
    replaced = SetAside(folder, std::move(aside));
    if (!committed && IdentityAt(target) == identity) {
        replaced->Drop();
        replaced.reset();
    }
    return committed;
}

// The new copy shows as a plain file from the moment before it takes the name, so that
// the name never holds a hidden file.
bool FileReplacement::Impl::RevealFresh() const
{
    return SetFileAttributesW(freshPath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

FileReplacement::FileReplacement(const FilePlace& place) : impl_(std::make_unique<Impl>())
{
    impl_->name = place.Name();
    impl_->folder = Widen(place.Folder());
    impl_->own = impl_->folder + L'\\' + Widen(std::string(temporary::kFolder));
    impl_->target = Widen(place.Path());
}

FileReplacement::~FileReplacement()
{
    impl_->fresh.reset();
    if (impl_->freshStands)
        DeleteFileW(impl_->freshPath.c_str());
    impl_->replaced.reset();
    // The folder of the replacements' own goes when nothing is left in it.
    if (impl_->opened)
        RemoveDirectoryW(impl_->own.c_str());
}

Status FileReplacement::Impl::Create()
{
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        freshPath = InOwnFolder(temporary::Fresh(name, true));
        // Hidden by its attribute, as Windows hides files, not by its leading dot.
        const HANDLE created = CreateFileW(freshPath.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                           0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        error = created == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        fresh = Owned(created);
        if (fresh || !IsTakenName(error))
            break;
    }
    freshStands = bool(fresh);
    if (!fresh)
        return Failed(Step::CreateCopy, error);
    if (!(freshIdentity = IdentityOf(fresh.get())))
        return Failed(Step::CreateCopy, GetLastError());
    return {};
}

// An application that shows the document holds it open with no sharing, as word
// processors do, so that it cannot be opened here.
Status FileReplacement::Open()
{
    Impl& impl = *impl_;
    if (impl.folder.empty())
        return Failed(Step::OpenFolder, ERROR_PATH_NOT_FOUND);
    impl.opened = true;
    if (CreateDirectoryW(impl.own.c_str(), nullptr))
        SetFileAttributesW(impl.own.c_str(), FILE_ATTRIBUTE_HIDDEN);
    const UniqueHandle folder = OpenToLookAt(impl.folder, FILE_FLAG_BACKUP_SEMANTICS);
    if (folder)
        impl.folderFinalPath = FinalPathOf(folder.get());
    DWORD error = ERROR_SUCCESS;
    impl.held = OpenToSetAside(impl.target, GENERIC_READ | GENERIC_WRITE, &error);
    // A file that the path only leads to is refused as a link is.
    if (impl.held && !impl.IsOwnFile(impl.held.get(), Widen(impl.name))) {
        error = ReplaceableError(impl.held.get());
        if (error == ERROR_SUCCESS)
            error = ERROR_ACCESS_DENIED;
    }
    if (error != ERROR_SUCCESS && (impl.held || error != ERROR_FILE_NOT_FOUND))
        return Failed(Step::CheckFile, error);
    return impl.Create();
}

std::vector<SetAsideFile> FileReplacement::Leftovers() const
{
    std::vector<SetAsideFile> leftovers;
    if (!impl_->opened)
        return leftovers;
    const std::wstring pattern =
        impl_->InOwnFolder('.' + impl_->name + std::string(temporary::kMark)) + L'*';
    WIN32_FIND_DATAW found{};
    const UniqueSearch search = OwnedSearch(FindFirstFileW(pattern.c_str(), &found));
    if (!search)
        return leftovers;
    do {
        const std::string name = Narrow(found.cFileName);
        const std::wstring path = impl_->own + L'\\' + found.cFileName;
        if (!temporary::IsReplacementsOwn(name, impl_->name) || path == impl_->freshPath)
            continue;
        // Held with no sharing, which a delivery still at work on it holds too, and moved
        // to a name of this one's own before it is judged. A second name of the file this
        // delivery holds, which a delivery cut short gave it, cannot be opened so: it is
        // taken again as this delivery's.
        UniqueHandle file = OpenToSetAside(path, GENERIC_READ);
        const bool newCopy = temporary::IsNewCopy(name);
        if (file && impl_->IsOwnFile(file.get(), OwnRelative(found.cFileName)) &&
            RenameHeldFile(file.get(), impl_->InOwnFolder(temporary::Fresh(impl_->name, newCopy))))
            leftovers.push_back(SetAside(impl_->folder, std::move(file), newCopy));
        else if (!file && impl_->held && impl_->IsSecondNameOfHeld(OwnRelative(found.cFileName)))
            impl_->heldAlsoAt = path;
    } while (FindNextFileW(search.get(), &found));
    return leftovers;
}

Status FileReplacement::Write(std::span<const std::byte> bytes)
{
    DWORD written = 0;
    if (!WriteFile(impl_->fresh.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr))
        return Failed(Step::Write, GetLastError());
    if (written != bytes.size())
        return {Step::WriteCutShort, {}};
    return {};
}

// Flushed first, so that the name never points at a copy the disk does not hold yet.
Status FileReplacement::Commit()
{
    Impl& impl = *impl_;
    const DWORD flushError = FlushFileBuffers(impl.fresh.get()) ? ERROR_SUCCESS : GetLastError();
    impl.fresh.reset();
    if (flushError != ERROR_SUCCESS)
        return Failed(Step::Flush, flushError);
    if (impl.held && impl.LinkHeldAside())
        return impl.ReplaceLinked() ? Status() : Status(Step::Replace, {});
    // Without hard links the held file is renamed aside, and the name stands empty until
    // the new copy is moved in.
    const std::wstring aside = impl.InOwnFolder(temporary::Fresh(impl.name, false));
    DWORD error = ERROR_SUCCESS;
    if (impl.held && !RenameHeldFile(impl.held.get(), aside, &error))
        return Failed(Step::Replace, error);
    if (!impl.RevealFresh() ||
        !MoveFileExW(impl.freshPath.c_str(), impl.target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = GetLastError();
        // A file made at the name while it stood empty keeps it; the held one is then
        // set aside, to be kept as any changed copy is.
        if (impl.held && !RenameHeldFile(impl.held.get(), impl.target))
            impl.replaced = SetAside(impl.folder, std::move(impl.held));
        return Failed(Step::Replace, error);
    }
    impl.freshStands = false;
    if (impl.held)
        impl.replaced = SetAside(impl.folder, std::move(impl.held));
    impl.committed = true;
    return {};
}

SetAsideFile* FileReplacement::Replaced()
{
    return impl_->replaced ? &*impl_->replaced : nullptr;
}

// The new copy leaves the name first, held while it goes, so that a save that took its
// place meanwhile stays where it is.
bool FileReplacement::Restore() noexcept
{
    Impl& impl = *impl_;
    if (!impl.committed || !impl.replaced)
        return false;
    const UniqueHandle copy = OpenToSetAside(impl.target, GENERIC_READ);
    if (!copy || IdentityOf(copy.get()) != impl.freshIdentity ||
        !RenameHeldFile(copy.get(), impl.freshPath))
        return false;
    if (!RenameHeldFile(impl.replaced->impl_->file.get(), impl.target)) {
        impl.freshStands = !RenameHeldFile(copy.get(), impl.target);
        return false;
    }
    impl.freshStands = true;
    impl.committed = false;
    impl.replaced.reset();
    return true;
}

} // namespace platform
