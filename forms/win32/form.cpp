#include "forms/win32/form.h"

#include "platform/win32/wide_text.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

using platform::Widen;

namespace {

// The system's, since the manifest declares the process aware of it.
int ScreenDpi()
{
    const win32::ScreenDc screen(GetDC(nullptr));
    return screen != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
}

bool IsTopLevel(HWND window)
{
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0;
}

// A page lies over the page control's display area, so with visual styles on it shows
// the themed tab body there, as a property sheet's page does. The system does this for
// dialog boxes that ask with EnableThemeDialogTexture(ETDT_ENABLETAB); a page is no
// dialog box, so it draws the same part itself. Without visual styles it keeps its
// class's button face.
bool EraseWithTabBody(HWND page, HDC dc)
{
    const win32::Theme theme(OpenThemeData(page, L"TAB"));
    if (theme == nullptr)
        return false;
    RECT client;
    GetClientRect(page, &client);
    DrawThemeBackground(theme.get(), dc, TABP_BODY, 0, &client, nullptr);
    return true;
}

} // namespace

TForm::TForm(std::string_view className, const forms::FormLayout& layout, forms::Handlers handlers,
             forms::Dispatch dispatch)
    : handlers_(std::move(handlers)), dispatch_(std::move(dispatch)), dpi_(ScreenDpi())
{
    Build(Widen(className), layout);
}

TForm::~TForm() = default;

bool TForm::HandleDialogKeys(MSG& message)
{
    if (!window_)
        return false;
    const bool inForm = message.hwnd == Handle() || IsChild(Handle(), message.hwnd);
    if (inForm && MoveFocusWithArrow(message))
        return true;
    if (inForm && message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        GetKeyState(VK_CONTROL) < 0) {
        const int count = TabCtrl_GetItemCount(pageControl_);
        const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
        // Selects the page through the page control, which tells the form as a click would.
        TabCtrl_SetCurFocus(pageControl_, (TabCtrl_GetCurSel(pageControl_) + step) % count);
        return true;
    }
    return ::IsDialogMessageW(Handle(), &message);
}

// The form's address is in its own window alone, where the form's owner clears it, and
// its pages reach it through the form's window.
LRESULT CALLBACK TForm::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE && IsTopLevel(window))
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* form =
        reinterpret_cast<TForm*>(GetWindowLongPtrW(GetAncestor(window, GA_ROOT), GWLP_USERDATA));
    std::optional<LRESULT> handled;
    if (form != nullptr)
        form->dispatch_([&] { handled = form->HandleMessage(window, message, wParam, lParam); });
    return handled ? *handled : DefWindowProcW(window, message, wParam, lParam);
}

std::optional<LRESULT> TForm::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0)
            Click(reinterpret_cast<HWND>(lParam));
        else if (LOWORD(wParam) == IDOK && lParam == 0) // Enter, as the dialog manager reports it
            Click(GetFocus());
        return 0;
    case WM_NOTIFY:
        if (const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
            notice->hwndFrom == pageControl_ && notice->code == TCN_SELCHANGE)
            ShowPage(TabCtrl_GetCurSel(pageControl_));
        return 0;
    case WM_ERASEBKGND:
        if (IsTopLevel(window) || !EraseWithTabBody(window, reinterpret_cast<HDC>(wParam)))
            break;
        return 1;
    case WM_ACTIVATE:
        if (window != Handle())
            break;
        if (LOWORD(wParam) == WA_INACTIVE)
            RememberFocus();
        else if (HIWORD(wParam) == 0) // a minimised window holds no focus
            RestoreFocus();
        return 0;
    case WM_SETFOCUS: // on the form itself, after a restore for one
        if (window != Handle() || IsIconic(window))
            break;
        RestoreFocus();
        return 0;
    case WM_SYSCOMMAND:
        if (window != Handle())
            break;
        switch (wParam & 0xFFF0) { // the low four bits are the system's own
        case SC_MAXIMIZE:
        case SC_SIZE:
            return 0; // the window's size is fixed
        case SC_MINIMIZE:
            RememberFocus(); // the system takes the focus away before it deactivates
            break;
        }
        break;
    case WM_GETMINMAXINFO:
        if (!IsTopLevel(window) || frameSize_.cx == 0)
            break;
        PinSize(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_DESTROY: // closed by the user: the system destroys the window
        if (window != Handle())
            break;
        static_cast<void>(window_.release());
        PostQuitMessage(0);
        return 0;
    }
    return std::nullopt;
}

void TForm::Click(HWND button)
{
    if (const auto found = buttons_.find(button); found != buttons_.end())
        (*found->second)();
}

// The focus stays on the page control; from a button of the page that goes away it
// moves to the first button of the page that comes.
void TForm::ShowPage(int index)
{
    const HWND focus = GetFocus();
    for (std::size_t page = 0; page < pages_.size(); ++page)
        if (int(page) != index && pages_[page] != nullptr)
            ShowWindow(pages_[page], SW_HIDE);
    BuildPageOnce(std::size_t(index));
    ShowWindow(pages_[std::size_t(index)], SW_SHOW);
    if (focus != nullptr && focus != pageControl_ && IsChild(Handle(), focus) &&
        !IsWindowVisible(focus))
        SetFocus(GetNextDlgTabItem(pages_[std::size_t(index)], nullptr, FALSE));
}

// Left/Up and Right/Down on a button go to the previous and the next button of its
// page in the tab order, wrapping, as Tab goes: the dialog manager moves arrows only
// within a group of controls, and the tab order of the page is what users walk.
bool TForm::MoveFocusWithArrow(const MSG& message)
{
    if (message.message != WM_KEYDOWN || !buttons_.contains(message.hwnd))
        return false;
    bool previous = false;
    switch (message.wParam) {
    case VK_LEFT:
    case VK_UP:
        previous = true;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        break;
    default:
        return false;
    }
    SetFocus(GetNextDlgTabItem(GetParent(message.hwnd), message.hwnd, previous));
    return true;
}

// As a dialog does: the control that had the focus gets it back when the window is
// active again, after an error box for instance.
void TForm::RememberFocus()
{
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(Handle(), focus))
        focus_ = focus;
}

void TForm::RestoreFocus()
{
    SetFocus(focus_ != nullptr && IsWindowVisible(focus_) ? focus_ : pageControl_);
}

// Every way to resize the window, a maximise included, ends at the size it has.
void TForm::PinSize(MINMAXINFO& limits) const
{
    const POINT size{frameSize_.cx, frameSize_.cy};
    limits.ptMaxSize = limits.ptMinTrackSize = limits.ptMaxTrackSize = size;
}
