#pragma once

#include <windows.h>

#include <uxtheme.h>

#include <memory>
#include <type_traits>

// Owners of the system's handles that the window takes, each released by the call that
// matches the one that made it, also when an error leaves the code that took it.
namespace win32 {

template <auto release> struct Releaser {
    template <typename Handle> void operator()(Handle handle) const { release(handle); }
};

template <typename Handle, auto release>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Releaser<release>>;

inline void ReleaseScreenDc(HDC dc)
{
    ReleaseDC(nullptr, dc);
}

// A window whose GWLP_USERDATA points to its object: the pointer goes before the window,
// so that none of the messages its destruction sends reaches an object that is going.
inline void DestroyOwnWindow(HWND window)
{
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

using GdiObject = Owned<HGDIOBJ, DeleteObject>;
using MemoryDc = Owned<HDC, DeleteDC>;
using ScreenDc = Owned<HDC, ReleaseScreenDc>;
using Theme = Owned<HTHEME, CloseThemeData>;
using OwnWindow = Owned<HWND, DestroyOwnWindow>;

// An object selected into a device context for as long as this lives.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(dc_, previous_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace win32
