// Linked into a delivering test program: stands in for the system's file calls that the
// program imports, as the Linux tests stand in for the C library's, so that the process
// can be ended at the entry of any one of them, exactly, as a crash or a power cut would
// end it, or any of them can fail as on a full or failing disk. Set TAMBLOR_CALL_LOG to
// a file to have each call's name written there as it is entered, TAMBLOR_KILL_AT_CALL
// to a number to end the process on entering that call, TAMBLOR_FAIL_CALLS to numbers
// ("N,M": those calls; "N-": N and every call after it) and TAMBLOR_FAIL_WITH to a Win32
// error code to have those calls fail with that error, never reaching the system.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int callsEntered = 0;

bool IsToFail(int call, const char* calls)
{
    for (const char* at = calls; *at != '\0';) {
        char* end = nullptr;
        const long number = std::strtol(at, &end, 10);
        if (end == at)
            return false;
        if (call == number || (*end == '-' && call > number))
            return true;
        at = *end != '\0' ? end + 1 : end;
    }
    return false;
}

// Whether the call entered is to fail.
bool Enter(const char* name)
{
    static const char* const log = std::getenv("TAMBLOR_CALL_LOG");
    static const char* const killAt = std::getenv("TAMBLOR_KILL_AT_CALL");
    static const char* const failCalls = std::getenv("TAMBLOR_FAIL_CALLS");
    ++callsEntered;
    if (killAt != nullptr && callsEntered == std::atoi(killAt))
        TerminateProcess(GetCurrentProcess(), 137);
    if (log != nullptr)
        if (std::FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%s\n", name);
            std::fclose(file);
        }
    return failCalls != nullptr && IsToFail(callsEntered, failCalls);
}

DWORD FailureError()
{
    static const char* const error = std::getenv("TAMBLOR_FAIL_WITH");
    return error != nullptr ? DWORD(std::strtoul(error, nullptr, 10)) : ERROR_GEN_FAILURE;
}

// One stand-in per call: the same signature, entered, then passed on to the system's,
// or failed as the system fails it: `failed` returned and the error set.
#define STAND_IN(name, result, failed, parameters, arguments)                                      \
    decltype(&::name) real##name = nullptr;                                                        \
    result WINAPI StandIn##name parameters                                                         \
    {                                                                                              \
        if (Enter(#name)) {                                                                        \
            SetLastError(FailureError());                                                          \
            return failed;                                                                         \
        }                                                                                          \
        return real##name arguments;                                                               \
    }

STAND_IN(CreateFileW, HANDLE, INVALID_HANDLE_VALUE,
         (LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g),
         (a, b, c, d, e, f, g))
STAND_IN(CreateDirectoryW, BOOL, FALSE, (LPCWSTR a, LPSECURITY_ATTRIBUTES b), (a, b))
STAND_IN(WriteFile, BOOL, FALSE, (HANDLE a, LPCVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e),
         (a, b, c, d, e))
STAND_IN(ReadFile, BOOL, FALSE, (HANDLE a, LPVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e),
         (a, b, c, d, e))
STAND_IN(FlushFileBuffers, BOOL, FALSE, (HANDLE a), (a))
STAND_IN(SetFileInformationByHandle, BOOL, FALSE,
         (HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d), (a, b, c, d))
STAND_IN(MoveFileExW, BOOL, FALSE, (LPCWSTR a, LPCWSTR b, DWORD c), (a, b, c))
STAND_IN(DeleteFileW, BOOL, FALSE, (LPCWSTR a), (a))
STAND_IN(FindFirstFileW, HANDLE, INVALID_HANDLE_VALUE, (LPCWSTR a, LPWIN32_FIND_DATAW b), (a, b))
STAND_IN(FindNextFileW, BOOL, FALSE, (HANDLE a, LPWIN32_FIND_DATAW b), (a, b))
STAND_IN(GetFileInformationByHandle, BOOL, FALSE, (HANDLE a, LPBY_HANDLE_FILE_INFORMATION b),
         (a, b))
STAND_IN(GetFileSizeEx, BOOL, FALSE, (HANDLE a, PLARGE_INTEGER b), (a, b))
STAND_IN(GetFileTime, BOOL, FALSE, (HANDLE a, LPFILETIME b, LPFILETIME c, LPFILETIME d),
         (a, b, c, d))
STAND_IN(GetFileType, DWORD, FILE_TYPE_UNKNOWN, (HANDLE a), (a))
STAND_IN(CloseHandle, BOOL, FALSE, (HANDLE a), (a))
STAND_IN(CreateHardLinkW, BOOL, FALSE, (LPCWSTR a, LPCWSTR b, LPSECURITY_ATTRIBUTES c), (a, b, c))
STAND_IN(SetFileAttributesW, BOOL, FALSE, (LPCWSTR a, DWORD b), (a, b))
STAND_IN(GetFinalPathNameByHandleW, DWORD, 0, (HANDLE a, LPWSTR b, DWORD c, DWORD d), (a, b, c, d))

struct Replacement {
    const char* name;
    void* standIn;
    void** real;
};

#define REPLACE(name)                                                                              \
    {                                                                                              \
#name, reinterpret_cast < void*>(&StandIn##name), reinterpret_cast < void**>(&real##name)  \
    }

const Replacement kReplacements[] = {
    REPLACE(CreateFileW),
    REPLACE(CreateDirectoryW),
    REPLACE(WriteFile),
    REPLACE(ReadFile),
    REPLACE(FlushFileBuffers),
    REPLACE(SetFileInformationByHandle),
    REPLACE(MoveFileExW),
    REPLACE(DeleteFileW),
    REPLACE(FindFirstFileW),
    REPLACE(FindNextFileW),
    REPLACE(GetFileInformationByHandle),
    REPLACE(GetFileSizeEx),
    REPLACE(GetFileTime),
    REPLACE(GetFileType),
    REPLACE(CloseHandle),
    REPLACE(CreateHardLinkW),
    REPLACE(SetFileAttributesW),
    REPLACE(GetFinalPathNameByHandleW),
};

// Through the program's own import table, which every call of its code goes by.
void ReplaceImports()
{
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        auto* named = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* bound = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; named->u1.AddressOfData != 0; ++named, ++bound) {
            if (IMAGE_SNAP_BY_ORDINAL(named->u1.Ordinal))
                continue;
            const auto* import =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + named->u1.AddressOfData);
            for (const Replacement& replacement : kReplacements)
                if (std::strcmp(reinterpret_cast<const char*>(import->Name), replacement.name) ==
                    0) {
                    DWORD protection = 0;
                    VirtualProtect(&bound->u1.Function, sizeof bound->u1.Function, PAGE_READWRITE,
                                   &protection);
                    *replacement.real = reinterpret_cast<void*>(bound->u1.Function);
                    bound->u1.Function = reinterpret_cast<ULONG_PTR>(replacement.standIn);
                    VirtualProtect(&bound->u1.Function, sizeof bound->u1.Function, protection,
                                   &protection);
                }
        }
    }
}

const bool replaced = (ReplaceImports(), true);

} // namespace
