// The yardstick of the program's start-up: its window as it first shows, written
// straight on Win32 with nothing of the program's in it (no form description, no
// catalogue, no documents). The same frame, caption, icon and manifest, the page
// control with its three captions, and the first page on the themed tab body, with the
// cover stretched as the program stretches it and the nine buttons in the form's font.
// Built twice: making the other two pages when they are first shown, as the program
// does (and so, in a start that shows only the first, never), and, with
// TAMBLOR_ALL_PAGES_AT_START, making all three, hidden but the first, before it shows.
#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <iterator>
#include <utility>

namespace {

// Places and widths are pixels at 96 dpi, relative to the page; Child scales them. The height is
// the same for all and is given in MakePage.
struct Button {
    int left, top, width;
    const wchar_t* caption;
};

struct Page {
    // The right and bottom members hold a size, not an edge: {400, 8, 137, 193} is 137 wide and
    // ends at x = 537. Rectangle functions would misread it.
    RECT cover; // left, top, width, height
    const Button* first;
    // One past the last button, so that MakePage can walk pages of different lengths.
    const Button* last;
};

// The order is the order of creation, which Tab follows among the buttons, so sorting by position
// would change the keyboard order.
constexpr Button kFirstPage[] = {
    {8, 16, 297, L"Глоссарий к МСФО (приложение)"},
    {8, 56, 297, L"МСФО для малого и среднего бизнеса"},
    {8, 96, 297, L"МСФО для МСБ"},
    {8, 136, 297, L"НСФО 2"},
    {320, 256, 217, L"Первичные документы"},
    {8, 176, 297, L"Пример уч.политики по МСФО для МСБ (общая часть)"},
    {8, 216, 297, L"Пример уч.политики по МСФО для МСБ (орг.часть)"},
    {320, 216, 217, L"Рабочий план счетов"},
    {8, 256, 297, L"Пример уч.политика по МСФО для МСБ (Метод.раздел)"},
};
constexpr Button kSecondPage[] = {
    {8, 16, 225, L"Отчет о движении денег"},
    {8, 56, 225, L"Отчет о совок.прибыли"},
    {8, 96, 225, L"Отчет о финансовом положении "},
    {8, 176, 225, L"Разъяснения"},
    {8, 136, 225, L"Отчет об изменен.в собств.капитале"},
};
constexpr Button kThirdPage[] = {
    {16, 24, 217, L"Мероприятия"},
    {16, 64, 217, L"Пояснительная записка"},
    {16, 104, 217, L"Приказ"},
    {16, 144, 217, L"Таблицы"},
};
constexpr Page kPages[] = {
    {{400, 8, 137, 193}, std::begin(kFirstPage), std::end(kFirstPage)},
    {{328, 16, 209, 281}, std::begin(kSecondPage), std::end(kSecondPage)},
    {{328, 16, 209, 281}, std::begin(kThirdPage), std::end(kThirdPage)},
};
#ifdef TAMBLOR_ALL_PAGES_AT_START
constexpr int kPagesAtStart = 3;
#else
constexpr int kPagesAtStart = 1;
#endif
constexpr const wchar_t* kTabs[] = {L"- 1 -", L"Бланки финотчетов",
                                    L"Документы по трансформации баланса"};

// WinMain sets this before the first call of Scale or Font; anything measured earlier would come
// out at 96 dpi.
int dpi = 96;
// Set once the form exists but before it is shown, since FormProcedure hands it the focus on
// activation.
HWND tabs = nullptr;

int Scale(int pixels)
{
    // MulDiv rounds to the nearest: at 120 dpi a height of 25 gives 31.25, so 31.
    return MulDiv(pixels, dpi, 96);
}

// MS Sans Serif, 8 points, with Cyrillic glyphs.
HFONT Font(int weight)
{
    // A negative height asks for the character height without internal leading. At 96 dpi 8 points
    // are 10.67 pixels, so -11 is passed.
    return CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                       0, 0, 0, 0, L"MS Sans Serif");
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word alone tells the activation state; the high word tells whether the window is
    // minimized. Returning here keeps DefWindowProcW from moving the focus to the form itself.
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        SetFocus(tabs);
        return 0;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        // No theme data is given when visual styles are off; the message then falls through and
        // the class brush fills the page.
        if (const HTHEME theme = OpenThemeData(window, L"TAB")) {
            RECT client;
            GetClientRect(window, &client);
            DrawThemeBackground(theme, HDC(wParam), TABP_BODY, 0, &client, nullptr);
            CloseThemeData(theme);
            // Tells the system that the background is erased, so that it is not filled again.
            return 1;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The packed bitmap that the executable carries, halftoned to the box's size.
HBITMAP Cover(HINSTANCE instance, int width, int height)
{
    const HRSRC found = FindResourceW(instance, L"COVER", MAKEINTRESOURCEW(10));
    const auto* packed =
        static_cast<const BITMAPINFO*>(LockResource(LoadResource(instance, found)));
    const BITMAPINFOHEADER& source = packed->bmiHeader;
    BITMAPINFO target{};
    // The negative height makes the rows run from the top down.
    target.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP cover = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC canvas = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(canvas, cover);
    SetStretchBltMode(canvas, HALFTONE);
    // HALFTONE needs the brush origin set again after the mode is chosen, or the brush pattern may
    // be misaligned.
    SetBrushOrgEx(canvas, 0, 0, nullptr);
    // The pixels are read from right behind the header, so the resource must carry neither a
    // colour table nor colour masks.
    StretchDIBits(canvas, 0, 0, width, height, 0, 0, source.biWidth, source.biHeight,
                  reinterpret_cast<const BYTE*>(packed) + source.biSize, packed, DIB_RGB_COLORS,
                  SRCCOPY);
    // The bitmap must leave the canvas before it is handed on, as it can be selected into only one
    // device context at a time.
    SelectObject(canvas, previous);
    DeleteDC(canvas);
    return cover;
}

void Register(HINSTANCE instance, const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

HWND Child(const wchar_t* windowClass, const wchar_t* text, DWORD style, HWND parent, int left,
           int top, int width, int height)
{
    // Takes 96 dpi pixels and scales each value by itself. WS_VISIBLE is set even on a hidden
    // page: its children appear together with it.
    return CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, Scale(left),
                           Scale(top), Scale(width), Scale(height), parent, nullptr, nullptr,
                           nullptr);
}

// A page over the tab control's display area, with its cover and buttons; only the
// first is visible.
void MakePage(HINSTANCE instance, HWND form, const RECT& area, const Page& layout, bool visible)
{
    // WS_EX_CONTROLPARENT lets IsDialogMessageW step into the page, so that Tab reaches its
    // buttons. The area is already in device pixels, hence no call of Child, which would scale it
    // twice.
    const HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, L"SamePage", L"",
                                      WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0),
                                      area.left, area.top, area.right - area.left,
                                      area.bottom - area.top, form, nullptr, instance, nullptr);
    const RECT& box = layout.cover;
    const HWND cover =
        Child(L"STATIC", L"", SS_BITMAP, page, box.left, box.top, box.right, box.bottom);
    SendMessageW(cover, STM_SETIMAGE, IMAGE_BITMAP,
                 LPARAM(Cover(instance, Scale(box.right), Scale(box.bottom))));
    // One font serves all the buttons of the page. WM_SETFONT does not copy it, so it has to live
    // as long as they do.
    const HFONT regular = Font(FW_NORMAL);
    for (const Button* button = layout.first; button != layout.last; ++button)
        SendMessageW(Child(L"BUTTON", button->caption, WS_TABSTOP | BS_PUSHBUTTON, page,
                           button->left, button->top, button->width, 25),
                     WM_SETFONT, WPARAM(regular), FALSE);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    // Registers the tab control's class; without it the creation of the tabs below could fail.
    InitCommonControlsEx(&controls);
    const HDC screen = GetDC(nullptr);
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    Register(instance, L"SameWindow", FormProcedure);
    Register(instance, L"SamePage", PageProcedure);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
    // This is the client size. AdjustWindowRectEx moves the edges outwards: with a border of 3
    // pixels, 0 and 582 become -3 and 585, so the window's width is the difference, 588.
    RECT frame{0, 0, Scale(582), Scale(356)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const HWND form = CreateWindowExW(0, L"SameWindow", L"Tamblor", style, Scale(156), Scale(287),
                                      frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                      nullptr, instance, nullptr);
    for (const auto& [size, metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}})
        SendMessageW(form, WM_SETICON, size,
                     LPARAM(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(metric),
                                       GetSystemMetrics(metric), LR_SHARED)));

    tabs = Child(WC_TABCONTROLW, L"", WS_TABSTOP, form, 8, 8, 569, 337);
    SendMessageW(tabs, WM_SETFONT, WPARAM(Font(FW_BOLD)), FALSE);
    for (int index = 0; index < 3; ++index) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The structure also serves for reading captions, hence its non-const pointer; inserting
        // an item only reads the text.
        item.pszText = const_cast<wchar_t*>(kTabs[index]);
        TabCtrl_InsertItem(tabs, index, &item);
    }
    RECT area;
    GetClientRect(tabs, &area);
    // Turns the control's whole area into the part below the tabs. The font and captions must be
    // set first, as the height of the tab row depends on them.
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    // The pages are children of the form, not of the tab control, so the rectangle is moved to the
    // form's coordinates as two points.
    MapWindowPoints(tabs, form, reinterpret_cast<POINT*>(&area), 2);
    for (int index = 0; index < kPagesAtStart; ++index)
        MakePage(instance, form, area, kPages[index], index == 0);
    // Of siblings the one created first stands on top, so the tab control would lie over the
    // pages; at the bottom it leaves them in sight.
    SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    ShowWindow(form, showCommand);
    MSG message;
    // Dialog handling comes first, for Tab and the arrow keys. A message it took has been dealt
    // with and must not be dispatched a second time.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        if (!IsDialogMessageW(form, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    return 0;
}
