// Building the form's windows from its description.
#include "forms/win32/form.h"

#include "forms/win32/picture.h"
#include "platform/resources.h"
#include "platform/win32/wide_text.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>

using forms::Component;
using platform::Widen;

namespace {

// Turns the form description embedded in the executable into live windows. Describe finds and
// parses the resource, then Build makes the form's window and works down through the page control
// and its pages to the pictures and buttons. Each level derives its font from its parent's and
// hands it down, and Scale converts the described pixels to the form's resolution. Parents come
// before children, and the tabs before the pages, because the tabs decide how much room a page
// has. Fonts, bitmaps and button bindings stay in members, since the controls only refer to them.
constexpr wchar_t kPageClass[] = L"TTabSheet";
// FindResource's notation for a numbered type: the form and its pictures are RCDATA.
constexpr std::string_view kFormResourceType = "#10";

HINSTANCE Instance()
{
    return GetModuleHandleW(nullptr);
}

void RegisterWindowClass(const std::wstring& name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The system owns this brush, so nobody deletes it.
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass); // a second form of the class finds it registered
}

std::span<const std::byte> Resource(const Component& component, const std::string& name)
{
    const auto found = platform::FindEmbeddedResource(kFormResourceType, name);
    // Reject has to leave by an exception: the return below dereferences `found` with no further
    // check.
    if (!found)
        component.Reject("the executable carries no resource " + name);
    return *found;
}

} // namespace

forms::Component TForm::Describe(std::string_view className)
{
    std::string resourceName(className);
    std::ranges::transform(resourceName, resourceName.begin(), [](char c) {
        // The cast matters where char is signed: toupper is undefined for a negative value other
        // than EOF. The name TForm1 is looked up as TFORM1.
        return char(std::toupper(static_cast<unsigned char>(c)));
    });
    const auto text = platform::FindEmbeddedResource(kFormResourceType, resourceName);
    if (!text)
        throw forms::FormDescriptionError("The executable carries no form description " +
                                          resourceName);
    return forms::ParseFormDescription(
        std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

void TForm::Build(const Component& form, std::wstring_view className)
{
    // The window style and the class brush below are fixed to these two values, so a description
    // stating others could not be shown as it asks.
    form.Require("BorderStyle", "bsSingle");
    form.Require("Color", "clBtnFace");
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    for (const std::string& icon : form.Set("BorderIcons")) {
        if (icon == "biSystemMenu")
            style |= WS_SYSMENU;
        else if (icon == "biMinimize")
            style |= WS_MINIMIZEBOX;
        else if (icon == "biMaximize")
            style |= WS_MAXIMIZEBOX;
        else
            form.Reject("unknown border icon " + icon);
    }
    const std::wstring windowClass(className);
    RegisterWindowClass(windowClass, WindowProcedure);
    RegisterWindowClass(kPageClass, WindowProcedure);

    // The described size is the client area's. AdjustWindowRectEx grows the rectangle outwards,
    // leaving left and top negative, so the window's size is the difference between the edges.
    RECT frame{0, 0, Scale(form.Integer("ClientWidth")), Scale(form.Integer("ClientHeight"))};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    // Without WS_VISIBLE the window stays hidden while its children are made. `this` reaches the
    // window procedure in the creation messages, which arrive before this call returns and handle_
    // is assigned.
    handle_ = CreateWindowExW(0, windowClass.c_str(), Widen(form.Text("Caption")).c_str(), style,
                              Scale(form.Integer("Left")), Scale(form.Integer("Top")),
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              Instance(), this);
    if (handle_ == nullptr)
        form.Reject("the window cannot be created");
    const std::wstring icon = Widen(form.Text("Icon"));
    // LR_SHARED leaves both icons to the system, so the form must not destroy them.
    for (const auto& [size, metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}})
        SendMessageW(
            handle_, WM_SETICON, size,
            LPARAM(LoadImageW(Instance(), icon.c_str(), IMAGE_ICON, GetSystemMetrics(metric),
                              GetSystemMetrics(metric), LR_SHARED)));

    const Font font = FontOf(form, Font{});
    for (const Component& child : form.Children()) {
        if (child.ClassName() != "TPageControl")
            child.Reject("a form holds a TPageControl only");
        BuildPageControl(child, font);
    }
    if (pageControl_ == nullptr)
        form.Reject("the form has no TPageControl");
}

// The pages are windows of their own over the page control's display area, above it,
// so that the page control comes before the buttons of each page in the tab order.
void TForm::BuildPageControl(const Component& pageControl, const Font& parentFont)
{
    const Font font = FontOf(pageControl, parentFont);
    pageControl_ = CreateChild(WC_TABCONTROLW, L"", WS_TABSTOP, handle_, pageControl);
    // The font comes before the display area is measured, because the height of the tabs depends
    // on it.
    SendMessageW(pageControl_, WM_SETFONT, WPARAM(Realise(font)), FALSE);
    const std::string& activePage = pageControl.SymbolName("ActivePage");
    int active = -1;
    for (const Component& sheet : pageControl.Children()) {
        if (sheet.ClassName() != "TTabSheet")
            sheet.Reject("a page control holds TTabSheets only");
        // pszText takes a writable pointer, hence a named string that lives through the insertion.
        std::wstring caption = Widen(sheet.Text("Caption"));
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        // Taken before the push_back below, so that a tab and its entry in pages_ share one index.
        const int index = int(pages_.size());
        TabCtrl_InsertItem(pageControl_, index, &item);
        if (sheet.Name() == activePage)
            active = index;
        pages_.push_back(nullptr);
    }
    // Also catches a page control without pages, for which `active` is still -1.
    if (active < 0)
        pageControl.Reject("ActivePage names no page of it");

    // The rectangle starts in the page control's coordinates and loses the tabs and borders. It is
    // then mapped, as two points, to the form's, because the pages are children of the form.
    RECT display;
    GetClientRect(pageControl_, &display);
    TabCtrl_AdjustRect(pageControl_, FALSE, &display);
    MapWindowPoints(pageControl_, handle_, reinterpret_cast<POINT*>(&display), 2);
    for (std::size_t index = 0; index < pages_.size(); ++index) {
        // WS_EX_CONTROLPARENT lets keyboard navigation step into the page's buttons. A button
        // notifies its parent, the page, so the page is given `this` just as the form's window is.
        pages_[index] =
            CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS,
                            display.left, display.top, display.right - display.left,
                            display.bottom - display.top, handle_, nullptr, Instance(), this);
        BuildPage(pages_[index], pageControl.Children()[index], font);
    }
    SetWindowPos(pageControl_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Selecting a tab from code sends no change notification, so ShowPage has to be called as
    // well.
    TabCtrl_SetCurSel(pageControl_, active);
    ShowPage(active);
    focus_ = pageControl_;
}

// Buttons are made in their tab order, which the dialog manager takes from the order
// of the windows.
void TForm::BuildPage(HWND page, const Component& sheet, const Font& parentFont)
{
    const Font font = FontOf(sheet, parentFont);
    std::vector<const Component*> buttons;
    for (const Component& child : sheet.Children()) {
        if (child.ClassName() == "TImage")
            CreatePicture(page, child);
        else if (child.ClassName() == "TButton")
            buttons.push_back(&child);
        else
            child.Reject("a page holds TImages and TButtons only");
    }
    // Tab orders 2, 0, 1 are built as 0, 1, 2; buttons with equal values keep the description's
    // order.
    std::ranges::stable_sort(buttons, {},
                             [](const Component* button) { return button->Integer("TabOrder"); });
    for (const Component* button : buttons)
        CreateButton(page, *button, font);
}

void TForm::CreatePicture(HWND page, const Component& image)
{
    if (!image.Boolean("Stretch"))
        image.Reject("a picture is only shown stretched");
    const HWND box = CreateChild(L"STATIC", L"", SS_BITMAP, page, image);
    // Scaled by the same rule as the box, so the bitmap fills it exactly.
    const HBITMAP bitmap =
        StretchedBitmap(Resource(image, image.Text("Picture")), Scale(image.Integer("Width")),
                        Scale(image.Integer("Height")));
    if (bitmap == nullptr)
        image.Reject("the picture " + image.Text("Picture") + " cannot be read");
    // The box does not take over the bitmap, so the form keeps it for as long as it is shown.
    bitmaps_.emplace_back(bitmap);
    SendMessageW(box, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap));
}

void TForm::CreateButton(HWND page, const Component& button, const Font& parentFont)
{
    const std::string& handler = button.SymbolName("OnClick");
    const auto found = handlers_.find(handler);
    if (found == handlers_.end())
        button.Reject("the form has no handler " + handler);
    const HWND control = CreateChild(L"BUTTON", Widen(button.Text("Caption")),
                                     WS_TABSTOP | BS_PUSHBUTTON, page, button);
    SendMessageW(control, WM_SETFONT, WPARAM(Realise(FontOf(button, parentFont))), FALSE);
    // Points into handlers_, whose entries must stay in place while the button can be clicked.
    buttons_.emplace(control, &found->second);
}

HWND TForm::CreateChild(const wchar_t* windowClass, const std::wstring& text, DWORD style,
                        HWND parent, const Component& placed)
{
    // Positions count from the parent's client area. A control on a hidden page is created visible
    // yet appears only with its page.
    const HWND child = CreateWindowExW(
        0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, Scale(placed.Integer("Left")),
        Scale(placed.Integer("Top")), Scale(placed.Integer("Width")),
        Scale(placed.Integer("Height")), parent, nullptr, Instance(), nullptr);
    if (child == nullptr)
        placed.Reject("the control cannot be created");
    return child;
}

// A component's font is its parent's with its own Font.* on top.
TForm::Font TForm::FontOf(const Component& component, const Font& parent) const
{
    // What the component leaves unstated stays the parent's: one stating only a height of 11 keeps
    // the name and style and gets -11.
    Font font = parent;
    const forms::StatedFont stated = forms::FontStatedBy(component);
    if (stated.name)
        font.name = Widen(*stated.name);
    if (stated.pixelHeight)
        font.height = -*stated.pixelHeight; // as a LOGFONT's character height
    // Replaces the parent's style as a whole; the flags are not merged.
    if (stated.style)
        font.style = *stated.style;
    return font;
}

HFONT TForm::Realise(const Font& font)
{
    // Equal fonts share one handle, which fonts_ must keep while a control uses it, as WM_SETFONT
    // passes no ownership.
    auto found = fonts_.find(font);
    if (found == fonts_.end()) {
        LOGFONTW description{};
        // The sign survives scaling: -11 at 120 pixels per inch is -13.75, rounded to -14.
        description.lfHeight = LONG(Scale(font.height));
        description.lfWeight = font.style.bold ? FW_BOLD : FW_NORMAL;
        description.lfItalic = font.style.italic;
        description.lfUnderline = font.style.underline;
        description.lfStrikeOut = font.style.strikeOut;
        description.lfCharSet = DEFAULT_CHARSET;
        // Copies at most 31 characters; the zeroed structure supplies the terminator.
        font.name.copy(description.lfFaceName, LF_FACESIZE - 1);
        found = fonts_.emplace(font, GdiObject(CreateFontIndirectW(&description))).first;
    }
    return static_cast<HFONT>(found->second.get());
}

// The description is laid out at 96 pixels per inch.
int TForm::Scale(std::int64_t pixels) const
{
    // MulDiv multiplies in 64 bits and rounds to the nearest: 75 at 120 pixels per inch is 93.75,
    // so 94, where integer division would give 93.
    return MulDiv(int(pixels), dpi_, 96);
}
