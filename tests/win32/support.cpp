/*
 * Starts and ends the processes the window tests need, and reads back what they and their windows
 * show. A ChildProcess gathers its handles in the constructor and gives them up in the destructor;
 * HeldFile is built on one, reading a byte from its output to learn that the file is held and
 * closing its input to end it. Launches arrive as files in kLaunchFolder, which outlives a single
 * test, so ForgetLaunches has to come before the action whose launches are counted.
 */
#include "tests/win32/support.h"

#include "tests/support/read_file.h"

#include <tlhelp32.h>

#include <algorithm>
#include <array>

namespace fs = std::filesystem;

namespace wintest {

fs::path SiblingProgram(std::wstring_view fileName)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / fileName;
}

ChildProcess::ChildProcess(const fs::path& program, const std::wstring& arguments, Streams streams,
                           const Placement& placement)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // lpDesktop wants a writable string that lives until CreateProcessW returns, hence the local
    // copy.
    std::wstring desktop = placement.desktop;
    if (!desktop.empty())
        startup.lpDesktop = desktop.data();
    if (placement.show) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = *placement.show;
    }
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    const bool piped = streams == Streams::Piped;
    if (streams == Streams::Ours) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    if (piped) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        CreatePipe(&childInput, &input_, &inherited, 0);
        CreatePipe(&output_, &childOutput, &inherited, 0);
        // The pipes were made inheritable at both ends. A child that inherited the writing end of
        // its own input would see no end of file after CloseInput.
        SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    // Quoted, so that a path with spaces stays one argument; CreateProcessW may write into this
    // buffer, so it can't be const.
    std::wstring commandLine = L'"' + program.wstring() + L"\" " + arguments;
    PROCESS_INFORMATION started{};
    // If the start fails, process_ stays null and ExitCode returns empty at once.
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                       streams != Streams::None, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &started)) {
        CloseHandle(started.hThread);
        process_ = started.hProcess;
        id_ = started.dwProcessId;
    }
    // The child has its own copies by now. With childOutput still open here, a read from output_
    // would not end when the child does.
    if (piped) {
        CloseHandle(childInput);
        CloseHandle(childOutput);
    }
}

ChildProcess::~ChildProcess()
{
    // Comes first, so that a child reading to the end of its input can finish by itself during the
    // wait in ExitCode; one still running after that is terminated.
    CloseInput();
    if (output_ != nullptr)
        CloseHandle(output_);
    if (process_ != nullptr) {
        if (!ExitCode())
            TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
}

void ChildProcess::CloseInput()
{
    if (input_ != nullptr)
        CloseHandle(input_);
    input_ = nullptr;
}

std::optional<DWORD> ChildProcess::ExitCode() const
{
    DWORD code = 0;
    // The wait comes first because GetExitCodeProcess also succeeds for a running process, giving
    // STILL_ACTIVE.
    if (process_ == nullptr || WaitForSingleObject(process_, 60'000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_, &code))
        return std::nullopt;
    return code;
}

HeldFile::HeldFile(const fs::path& file)
    : holder_(SiblingProgram(L"file_holder.exe"), L'"' + file.wstring() + L'"', Streams::Piped)
{
    char signal = 0;
    DWORD read = 0;
    // Blocks until the helper writes a byte or its end of the pipe closes. A helper that never
    // started leaves the pipe broken, so held_ is false.
    held_ = ReadFile(holder_.Output(), &signal, 1, &read, nullptr) && read == 1;
}

HeldFile::~HeldFile()
{
    // Returns after the helper has ended, or after a minute, so that a test can go on to write the
    // file.
    holder_.CloseInput();
    holder_.ExitCode();
}

namespace {

bool RecorderRuns()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W process{};
    process.dwSize = sizeof process;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &process); more && !found;
         more = Process32NextW(snapshot, &process))
        found = _wcsicmp(process.szExeFile, L"launch_recorder.exe") == 0;
    CloseHandle(snapshot);
    return found;
}

} // namespace

// The launches of an earlier test are still on their way until their recorders end.
void ForgetLaunches()
{
    Eventually([] { return !RecorderRuns(); });
    fs::remove_all(kLaunchFolder);
    // Launches iterates over this folder, and directory_iterator throws when it is missing.
    fs::create_directory(kLaunchFolder);
}

std::vector<std::string> Launches(std::size_t count)
{
    std::vector<std::string> launches;
    // Each look starts afresh, and the last one counts even on a timeout. Surplus records are
    // kept: with a count of 1 and two files, both are returned and a test's comparison fails.
    Eventually([&] {
        launches.clear();
        for (const fs::directory_entry& entry : fs::directory_iterator(kLaunchFolder))
            if (entry.path().extension() == L".launch") {
                const auto bytes = ReadFile(entry.path());
                // A record is never empty. Read at the moment the recorder has renamed
                // it but still holds it for the rename, it cannot be opened, and reads
                // as empty: it is there for the next look.
                if (bytes.empty())
                    return false;
                launches.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            }
        return launches.size() >= count;
    });
    std::ranges::sort(launches);
    return launches;
}

std::wstring ClassOf(HWND window)
{
    std::array<wchar_t, 64> name{};
    GetClassNameW(window, name.data(), int(name.size()));
    return name.data();
}

std::wstring TextOf(HWND window)
{
    // Zeroed, so a failed call gives an empty string; longer text is cut to 255 characters.
    std::array<wchar_t, 256> text{};
    GetWindowTextW(window, text.data(), int(text.size()));
    return text.data();
}

namespace {

struct ChildSearch {
    std::wstring_view windowClass;
    std::vector<HWND> found;
};

// Enumeration callbacks are named functions: 32-bit Windows calls them as stdcall.
BOOL CALLBACK LookAtChild(HWND window, LPARAM state)
{
    auto& search = *reinterpret_cast<ChildSearch*>(state);
    if (search.windowClass.empty() || ClassOf(window) == search.windowClass)
        search.found.push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> Children(HWND parent, std::wstring_view windowClass)
{
    ChildSearch search{windowClass, {}};
    EnumChildWindows(parent, LookAtChild, LPARAM(&search));
    return search.found;
}

} // namespace wintest
