// Waits a minute at most for another process's message box to show, writes its title
// and its text to a file, one line each in UTF-8, and presses its OK button: for a test
// on the Linux side, which can start a program from a path that Windows' own process
// calls cannot reach, but can read no window.
// Started as error_box_reader RECORD; exits 1 when no box showed.
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Enumeration callbacks are named functions: 32-bit Windows calls them as stdcall.
BOOL CALLBACK LookAtTopLevel(HWND window, LPARAM found)
{
    std::array<wchar_t, 16> windowClass{};
    GetClassNameW(window, windowClass.data(), int(windowClass.size()));
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (std::wstring(windowClass.data()) == L"#32770" && IsWindowVisible(window) &&
        process != GetCurrentProcessId())
        *reinterpret_cast<HWND*>(found) = window;
    return *reinterpret_cast<HWND*>(found) == nullptr;
}

} // namespace

int main()
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(
        CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
    if (arguments == nullptr || count != 2)
        return 2;
    HWND box = nullptr;
    for (int attempt = 0; attempt < 600 && box == nullptr; ++attempt) {
        EnumWindows(LookAtTopLevel, LPARAM(&box));
        if (box == nullptr)
            Sleep(100);
    }
    if (box == nullptr)
        return 1;
    std::array<wchar_t, 256> title{};
    std::array<wchar_t, 256> text{};
    GetWindowTextW(box, title.data(), int(title.size()));
    GetDlgItemTextW(box, 0xFFFF, text.data(), int(text.size()));
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> record(
        _wfopen(arguments.get()[1], L"wb"), std::fclose);
    if (record == nullptr)
        return 2;
    std::fprintf(record.get(), "%s\n%s\n", platform::Narrow(title.data()).c_str(),
                 platform::Narrow(text.data()).c_str());
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return 0;
}
