#include "forms/win32/form.h"

#include "platform/win32/wide_text.h"

#include <commctrl.h>

using platform::Widen;

namespace {

// The system's, since the manifest declares the process aware of it.
int ScreenDpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

} // namespace

TForm::TForm(std::string_view className, const forms::FormLayout& layout, forms::Handlers handlers,
             forms::Dispatch dispatch)
    : handlers_(std::move(handlers)), dispatch_(std::move(dispatch)), dpi_(ScreenDpi())
{
    Build(Widen(className), layout);
}

// The windows go before the fonts and pictures they show.
TForm::~TForm()
{
    if (handle_ != nullptr)
        DestroyWindow(handle_);
}

bool TForm::HandleDialogKeys(MSG& message)
{
    if (handle_ == nullptr)
        return false;
    const bool inForm = message.hwnd == handle_ || IsChild(handle_, message.hwnd);
    if (inForm && message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
        GetKeyState(VK_CONTROL) < 0) {
        const int count = TabCtrl_GetItemCount(pageControl_);
        const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
        // Selects the page through the page control, which tells the form as a click would.
        TabCtrl_SetCurFocus(pageControl_, (TabCtrl_GetCurSel(pageControl_) + step) % count);
        return true;
    }
    return ::IsDialogMessageW(handle_, &message);
}

LRESULT CALLBACK TForm::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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
    case WM_ACTIVATE:
        if (window != handle_)
            break;
        if (LOWORD(wParam) == WA_INACTIVE)
            RememberFocus();
        else
            RestoreFocus();
        return 0;
    case WM_DESTROY:
        if (window != handle_)
            break;
        handle_ = nullptr;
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
        if (int(page) != index)
            ShowWindow(pages_[page], SW_HIDE);
    ShowWindow(pages_[std::size_t(index)], SW_SHOW);
    if (focus != nullptr && focus != pageControl_ && IsChild(handle_, focus) &&
        !IsWindowVisible(focus))
        SetFocus(GetNextDlgTabItem(pages_[std::size_t(index)], nullptr, FALSE));
}

// As a dialog does: the control that had the focus gets it back when the window is
// active again, after an error box for instance.
void TForm::RememberFocus()
{
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(handle_, focus))
        focus_ = focus;
}

void TForm::RestoreFocus()
{
    SetFocus(focus_ != nullptr && IsWindowVisible(focus_) ? focus_ : pageControl_);
}
