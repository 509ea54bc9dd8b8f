// Building the form's windows as its layout places them.
#include "forms/win32/form.h"

#include "forms/form1_start.h"
#include "forms/form_description.h"
#include "forms/placement.h"
#include "forms/win32/picture.h"
#include "platform/resources.h"
#include "platform/win32/wide_text.h"

#include <commctrl.h>

using platform::Widen;

namespace {

constexpr wchar_t kPageClass[] = L"TTabSheet";
// Above the dialog manager's command IDs, IDOK (1) to IDCONTINUE (11): the form takes
// IDOK with no control behind it for the Enter key.
constexpr int kFirstControlId = 100;

HINSTANCE Instance()
{
    return GetModuleHandleW(nullptr);
}

// The system's colour behind a form and its pages: its index for each of the form's
// system colours, in their order.
constexpr int kColourIndices[] = {COLOR_BTNFACE};

int ColourIndex(forms::SystemColour colour)
{
    return forms::ForSystemColour(kColourIndices, colour);
}

void RegisterWindowClass(const std::wstring& name, WNDPROC procedure, forms::SystemColour colour)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(ColourIndex(colour));
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass); // a second form of the class finds it registered
}

std::span<const std::byte> Resource(const forms::ResourceReference& reference)
{
    const auto found = platform::FindEmbeddedResource(forms::kFormResourceType, reference.name);
    if (!found)
        throw forms::FormDescriptionError(reference.line,
                                          "the executable carries no resource " + reference.name);
    return *found;
}

[[noreturn]] void CannotCreate(const std::string& name)
{
    throw Exception(name + ": the window cannot be created");
}

[[noreturn]] void CannotRead(const forms::PictureLayout& layout)
{
    throw forms::FormDescriptionError(layout.picture.line,
                                      "the picture " + layout.picture.name + " cannot be read");
}

} // namespace

void TForm::Build(std::wstring_view className, const forms::FormLayout& layout)
{
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (layout.borderIcons.systemMenu)
        style |= WS_SYSMENU;
    if (layout.borderIcons.minimize)
        style |= WS_MINIMIZEBOX;
    if (layout.borderIcons.maximize)
        style |= WS_MAXIMIZEBOX;
    const std::wstring windowClass(className);
    RegisterWindowClass(windowClass, WindowProcedure, layout.colour);
    RegisterWindowClass(kPageClass, WindowProcedure, layout.colour);

    const RECT frame = PlacedFrame(layout, style);
    frameSize_ = {frame.right - frame.left, frame.bottom - frame.top};
    nextControlId_ = kFirstControlId;
    window_.reset(CreateWindowExW(0, windowClass.c_str(), Widen(layout.caption).c_str(), style,
                                  frame.left, frame.top, frameSize_.cx, frameSize_.cy, nullptr,
                                  nullptr, Instance(), this));
    if (!window_)
        CannotCreate(layout.name);
    const std::wstring icon = Widen(layout.icon.name);
    for (const auto& [size, metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}})
        SendMessageW(
            Handle(), WM_SETICON, size,
            LPARAM(LoadImageW(Instance(), icon.c_str(), IMAGE_ICON, GetSystemMetrics(metric),
                              GetSystemMetrics(metric), LR_SHARED)));

    BuildPageControl(layout.pageControl);
}

// At the designed place, scaled, when the frame fits the work area of the monitor it
// lands on; moved inside it otherwise, so that no button ends under the taskbar.
RECT TForm::PlacedFrame(const forms::FormLayout& layout, DWORD style) const
{
    RECT frame{0, 0, Scale(layout.clientWidth), Scale(layout.clientHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    OffsetRect(&frame, Scale(layout.left) - frame.left, Scale(layout.top) - frame.top);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const forms::Bounds placed = forms::KeptInside(
        {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top},
        {work.left, work.top, work.right - work.left, work.bottom - work.top});
    return {placed.left, placed.top, placed.left + placed.width, placed.top + placed.height};
}

// The pages are windows of their own over the page control's display area, above it,
// so that the page control comes before the buttons of each page in the tab order.
void TForm::BuildPageControl(const forms::PageControlLayout& layout)
{
    pageControl_ =
        CreateChild(WC_TABCONTROLW, L"", WS_TABSTOP, Handle(), layout.name, layout.bounds);
    SendMessageW(pageControl_, WM_SETFONT, WPARAM(Realise(layout.font)), FALSE);
    for (const forms::PageLayout& page : layout.pages) {
        std::wstring caption = Widen(page.caption);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption.data();
        TabCtrl_InsertItem(pageControl_, int(pages_.size()), &item);
        pages_.push_back(nullptr);
    }

    GetClientRect(pageControl_, &pageArea_);
    TabCtrl_AdjustRect(pageControl_, FALSE, &pageArea_);
    MapWindowPoints(pageControl_, Handle(), reinterpret_cast<POINT*>(&pageArea_), 2);
    // Every picture is read before the window shows, and a picture that cannot be read
    // fails here; a page and its controls are made when it first shows, so that the
    // window paints sooner for the windows and pictures it does not make before then.
    for (std::size_t index = 0; index < pages_.size(); ++index) {
        const forms::PictureLayout& picture = layout.pages[index].picture;
        if (!IsWhole24BitPicture(Resource(picture.picture)))
            CannotRead(picture);
        unbuiltPages_.emplace(index, layout.pages[index]);
    }
    TabCtrl_SetCurSel(pageControl_, int(layout.activePage));
    ShowPage(int(layout.activePage));
    focus_ = pageControl_;
}

void TForm::BuildPageOnce(std::size_t index)
{
    auto unbuilt = unbuiltPages_.extract(index);
    if (!unbuilt)
        return;
    const RECT& area = pageArea_;
    const HWND page =
        CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS, area.left,
                        area.top, area.right - area.left, area.bottom - area.top, Handle(),
                        NextControlId(), Instance(), nullptr);
    if (page == nullptr)
        CannotCreate(unbuilt.mapped().name);
    pages_[index] = page;
    SetWindowPos(pageControl_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BuildPage(page, unbuilt.mapped());
}

// Buttons are made in their tab order, which the dialog manager takes from the order
// of the windows.
void TForm::BuildPage(HWND page, const forms::PageLayout& layout)
{
    CreatePicture(page, layout.picture);
    for (const forms::ButtonLayout& button : layout.buttons)
        CreateButton(page, button);
}

HBITMAP TForm::Picture(const forms::PictureLayout& layout)
{
    const int width = Scale(layout.bounds.width), height = Scale(layout.bounds.height);
    win32::GdiObject& picture = pictures_[{layout.picture.name, width, height}];
    if (picture == nullptr) {
        picture.reset(StretchedBitmap(Resource(layout.picture), width, height));
        if (picture == nullptr)
            CannotRead(layout);
    }
    return static_cast<HBITMAP>(picture.get());
}

// The boxes that show the same picture at one size share its bitmap.
void TForm::CreatePicture(HWND page, const forms::PictureLayout& layout)
{
    // Its text is what a screen reader names it by.
    const HWND box =
        CreateChild(L"STATIC", Widen(layout.title), SS_BITMAP, page, layout.name, layout.bounds);
    SendMessageW(box, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(Picture(layout)));
}

void TForm::CreateButton(HWND page, const forms::ButtonLayout& layout)
{
    const HWND control = CreateChild(L"BUTTON", Widen(layout.caption), WS_TABSTOP | BS_PUSHBUTTON,
                                     page, layout.name, layout.bounds);
    SendMessageW(control, WM_SETFONT, WPARAM(Realise(layout.font)), FALSE);
    buttons_.emplace(control, &handlers_.at(layout.handler));
}

HWND TForm::CreateChild(const wchar_t* windowClass, const std::wstring& text, DWORD style,
                        HWND parent, const std::string& name, const forms::Bounds& bounds)
{
    const HWND child =
        CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style,
                        Scale(bounds.left), Scale(bounds.top), Scale(bounds.width),
                        Scale(bounds.height), parent, NextControlId(), Instance(), nullptr);
    if (child == nullptr)
        CannotCreate(name);
    return child;
}

// Each window its own, as the dialog manager expects; a child window's menu is its ID.
HMENU TForm::NextControlId()
{
    return reinterpret_cast<HMENU>(INT_PTR(nextControlId_++));
}

HFONT TForm::Realise(const forms::Font& font)
{
    auto found = fonts_.find(font);
    if (found == fonts_.end()) {
        LOGFONTW description{};
        description.lfHeight = -LONG(CharacterHeight(font)); // a character height
        description.lfWeight = font.style.bold ? FW_BOLD : FW_NORMAL;
        description.lfItalic = font.style.italic;
        description.lfUnderline = font.style.underline;
        description.lfStrikeOut = font.style.strikeOut;
        // Every caption is Cyrillic: asked for by its character set, the font mapper finds
        // a face with Cyrillic glyphs whatever the system's code page, and on a Russian
        // system the same MS Sans Serif as the default set.
        description.lfCharSet = RUSSIAN_CHARSET;
        Widen(font.name).copy(description.lfFaceName, LF_FACESIZE - 1);
        found = fonts_.emplace(font, win32::GdiObject(CreateFontIndirectW(&description))).first;
    }
    return static_cast<HFONT>(found->second.get());
}

// A font's size is whole points, as its designer chose it: the description's 11 pixels
// at 96 pixels per inch are 8 points. At another setting it is that many points, as the
// system scales a dialog's font; its pixels scaled instead round 13.75 up to 14 at 120
// pixels per inch, and the longest caption then fills its button to both edges.
int TForm::CharacterHeight(const forms::Font& font) const
{
    return MulDiv(MulDiv(font.pixelHeight, 72, 96), dpi_, 72);
}

// The description is laid out at 96 pixels per inch.
int TForm::Scale(int pixels) const
{
    return MulDiv(pixels, dpi_, 96);
}
