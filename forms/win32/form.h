#pragma once

#include "forms/dispatch.h"
#include "forms/form1_handlers.h"
#include "forms/form1_layout.h"
#include "forms/win32/handles.h"

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// A window of the class, built as its layout places it: the form, its page control with
// one window per page, the picture boxes and the buttons, each button bound to the
// handler it names, which runs through `dispatch`, as every message does.
class TForm {
public:
    // Throws forms::FormDescriptionError for a picture the executable does not carry or
    // cannot show, and Exception for a window that cannot be made.
    TForm(std::string_view className, const forms::FormLayout& layout, forms::Handlers handlers,
          forms::Dispatch dispatch);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const noexcept { return window_.get(); }

    // The window's keyboard interface, for the event loop to try before it dispatches
    // a message: Tab and Shift+Tab walk the page control and the buttons of the page
    // shown, Left/Up and Right/Down walk the buttons of the page in the same order,
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, Enter and Space press the focused
    // button. True when the message was one of these.
    bool HandleDialogKeys(MSG& message);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    std::optional<LRESULT> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Click(HWND button);
    void ShowPage(int index);
    bool MoveFocusWithArrow(const MSG& message);
    void RememberFocus();
    void RestoreFocus();
    void PinSize(MINMAXINFO& limits) const;

    void Build(std::wstring_view className, const forms::FormLayout& layout);
    void BuildPageControl(const forms::PageControlLayout& layout);
    void BuildPageOnce(std::size_t index);
    void BuildPage(HWND page, const forms::PageLayout& layout);
    HBITMAP Picture(const forms::PictureLayout& layout);
    void CreatePicture(HWND page, const forms::PictureLayout& layout);
    void CreateButton(HWND page, const forms::ButtonLayout& layout);
    RECT PlacedFrame(const forms::FormLayout& layout, DWORD style) const;
    HMENU NextControlId();
    HWND CreateChild(const wchar_t* windowClass, const std::wstring& text, DWORD style, HWND parent,
                     const std::string& name, const forms::Bounds& bounds);
    HFONT Realise(const forms::Font& font);
    int CharacterHeight(const forms::Font& font) const;
    int Scale(int pixels) const;

    forms::Handlers handlers_;
    forms::Dispatch dispatch_;
    int dpi_ = 96;
    HWND pageControl_ = nullptr;
    std::vector<HWND> pages_; // null until the page first shows
    std::map<std::size_t, forms::PageLayout> unbuiltPages_;
    RECT pageArea_{}; // the page control's display area, where each page lies
    std::map<HWND, const forms::Handler*> buttons_;
    HWND focus_ = nullptr;
    SIZE frameSize_{};
    int nextControlId_ = 0;
    std::map<forms::Font, win32::GdiObject> fonts_;
    // Each picture stretched once to each size it is shown in.
    std::map<std::tuple<std::string, int, int>, win32::GdiObject> pictures_;
    // The form's window, which holds the form's address for the window procedure, and
    // with it the page control, the pages and their controls. Last, so that it goes
    // first, before what its windows show and call, also when the constructor fails.
    win32::OwnWindow window_;
};
