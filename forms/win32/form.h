#pragma once

#include "forms/form_description.h"
#include "forms/stated_font.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A window built from the form description that the executable carries under the
// form class's name in capitals ("TFORM1" for TForm1): the form, its page control
// with one window per page, the picture boxes and the buttons, each button bound to
// the form's handler that its OnClick names.
class TForm {
public:
    using Handlers = std::map<std::string, std::function<void()>, std::less<>>;

    // Throws forms::FormDescriptionError for a description that does not fit the form.
    TForm(std::string_view className, Handlers handlers);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const noexcept { return handle_; }

    // The window's keyboard interface, for the event loop to try before it dispatches
    // a message: Tab and Shift+Tab walk the page control and the buttons of the page
    // shown, Ctrl+Tab and Ctrl+Shift+Tab turn the pages, Enter and Space press the
    // focused button. True when the message was one of these.
    bool HandleDialogKeys(MSG& message);

private:
    struct Font {
        std::wstring name;
        std::int64_t height = 0;
        forms::FontStyle style;
        auto operator<=>(const Font&) const = default;
    };
    struct DeleteGdiObject {
        void operator()(void* object) const { DeleteObject(object); }
    };
    using GdiObject = std::unique_ptr<void, DeleteGdiObject>;

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    std::optional<LRESULT> Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Click(HWND button);
    void ShowPage(int index);
    void RememberFocus();
    void RestoreFocus();

    static forms::Component Describe(std::string_view className);
    void Build(const forms::Component& form, std::wstring_view className);
    void BuildPageControl(const forms::Component& pageControl, const Font& font);
    void BuildPage(HWND page, const forms::Component& sheet, const Font& font);
    void CreatePicture(HWND page, const forms::Component& image);
    void CreateButton(HWND page, const forms::Component& button, const Font& font);
    HWND CreateChild(const wchar_t* windowClass, const std::wstring& text, DWORD style, HWND parent,
                     const forms::Component& placed);
    Font FontOf(const forms::Component& component, const Font& parent) const;
    HFONT Realise(const Font& font);
    int Scale(std::int64_t pixels) const;

    Handlers handlers_;
    int dpi_ = 96;
    HWND handle_ = nullptr;
    HWND pageControl_ = nullptr;
    std::vector<HWND> pages_;
    std::map<HWND, const std::function<void()>*> buttons_;
    HWND focus_ = nullptr;
    std::map<Font, GdiObject> fonts_;
    std::vector<GdiObject> bitmaps_;
};
