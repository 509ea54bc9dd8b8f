/*
 * Registers one window class, opens a window of it with a push button inside, and pumps messages
 * until that window is destroyed. Its destruction posts the quit message, which ends the loop in
 * WinMain and with it the process.
 */
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// The yardstick: the least a Win32 program with one window and one button costs.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"MinimalWindow";
    RegisterClassW(&windowClass);
    // Created without WS_VISIBLE, so the button is already in place when ShowWindow first brings
    // the window up.
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Minimal",
                                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 300, 200,
                                        nullptr, nullptr, instance, nullptr);
    CreateWindowExW(0, L"BUTTON", L"Button1", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, 8, 120, 25,
                    window, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG message;
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
