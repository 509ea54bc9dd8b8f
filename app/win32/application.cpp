#include "app/win32/application.h"

#include "forms/win32/form.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <filesystem>

TApplication* Application = nullptr;

// The page control needs the common controls registered, the pictures need COM.
TApplication::TApplication()
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // S_FALSE, COM already set up on this thread, is a success that wants its
    // CoUninitialize as well; a failure wants none.
    comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    Application = this;
}

TApplication::~TApplication()
{
    DestroyForms();
    if (comInitialised_)
        CoUninitialize();
    Application = nullptr;
}

void TApplication::ShowException(const Exception& error)
{
    const HWND owner = MainForm() ? MainForm()->Handle() : nullptr;
    MessageBoxW(owner, platform::Widen(error.Message()).c_str(), Title().c_str(),
                MB_OK | MB_ICONSTOP);
}

std::wstring TApplication::Title() const
{
    wchar_t executable[MAX_PATH];
    GetModuleFileNameW(nullptr, executable, MAX_PATH);
    return std::filesystem::path(executable).stem().wstring();
}

void TApplication::Run()
{
    TForm& mainForm = *MainForm();
    ShowWindow(mainForm.Handle(), SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        if (!mainForm.HandleDialogKeys(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
}
