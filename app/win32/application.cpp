#include "app/win32/application.h"

#include "forms/win32/form.h"
#include "platform/win32/system_function.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <commctrl.h>
#include <shlwapi.h>

#include <cstddef>

TApplication* Application = nullptr;

namespace {

// The longest path Windows knows, in characters.
constexpr std::size_t kLongestPath = 32768;

} // namespace

// The page control needs the common controls registered.
TApplication::TApplication(int showCommand) : TApplicationBase(*this), showCommand_(showCommand)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
}

void TApplication::ShowException(const Exception& error)
{
    // What the system answered behind it, for a debugger's output window.
    if (!error.Cause().Ok())
        OutputDebugStringW(
            platform::Widen(error.Message() + " | " + error.Cause().ToString() + "\n").c_str());
    const HWND owner = MainForm() ? MainForm()->Handle() : nullptr;
    MessageBoxW(owner, platform::Widen(error.Message()).c_str(), Title().c_str(),
                MB_OK | MB_ICONSTOP);
}

std::wstring TApplication::Title() const
{
    // Only an error box needs the shell's path functions.
    static const auto fileName =
        SystemFunction<decltype(PathFindFileNameW)>(L"shlwapi.dll", "PathFindFileNameW");
    static const auto removeExtension =
        SystemFunction<decltype(PathRemoveExtensionW)>(L"shlwapi.dll", "PathRemoveExtensionW");
    // The path may be longer than MAX_PATH: a result that fills the buffer was cut short.
    std::wstring executable(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, executable.data(), DWORD(executable.size()))) ==
               executable.size() &&
           executable.size() < kLongestPath)
        executable.resize(executable.size() * 2);
    if (length == 0 || length == executable.size())
        return TAMBLOR_PROGRAM_NAME;
    executable.resize(length);
    if (fileName == nullptr || removeExtension == nullptr)
        return executable;
    wchar_t* name = fileName(executable.data());
    removeExtension(name);
    return name;
}

void TApplication::Run()
{
    TForm& mainForm = *MainForm();
    ShowWindow(mainForm.Handle(), showCommand_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        if (!mainForm.HandleDialogKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
}
