// The program's window built in this process, as the program builds it, so that what
// its controls hold and how they paint can be asked of them: a font or a device context
// does not cross from one process to another.
#include "app/win32/application.h"
#include "forms/form1_layout.h"
#include "forms/win32/form1.h"
#include "forms/win32/handles.h"
#include "platform/win32/wide_text.h"
#include "tests/win32/support.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using wintest::Children;
using wintest::TextOf;

// A memory canvas of a window's client size, its pixels readable.
class Canvas {
public:
    explicit Canvas(HWND window)
    {
        GetClientRect(window, &area_);
        BITMAPINFO format{};
        format.bmiHeader = {
            sizeof(BITMAPINFOHEADER), area_.right, -area_.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap_ = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits_, nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas()
    {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    const RECT& Area() const { return area_; }
    // Each pixel as a COLORREF, row by row from the top.
    std::vector<COLORREF> Pixels() const
    {
        GdiFlush();
        const auto* bgrx = static_cast<const BYTE*>(bits_);
        std::vector<COLORREF> pixels(std::size_t(area_.right) * std::size_t(area_.bottom));
        for (std::size_t index = 0; index < pixels.size(); ++index, bgrx += 4)
            pixels[index] = RGB(bgrx[2], bgrx[1], bgrx[0]);
        return pixels;
    }

private:
    RECT area_{};
    HDC dc_ = CreateCompatibleDC(nullptr);
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// What the window erases its background to, as the system asks it before a paint.
std::vector<COLORREF> ErasedBackground(HWND window)
{
    const Canvas canvas(window);
    SendMessageW(window, WM_ERASEBKGND, WPARAM(canvas.Dc()), 0);
    return canvas.Pixels();
}

class Form : public ::testing::Test {
protected:
    void SetUp() override
    {
        application_.CreateForm(Form1);
        window_ = Form1->Handle();
        // A page's controls are made when it first shows.
        const HWND pageControl = FindWindowExW(window_, nullptr, WC_TABCONTROLW, nullptr);
        for (int page = TabCtrl_GetItemCount(pageControl) - 1; page >= 0; --page)
            TabCtrl_SetCurFocus(pageControl, page);
    }

    TApplication application_{SW_HIDE};
    HWND window_ = nullptr;
};

// The pixels per inch this process runs at: the prefix's, 96, unless a run at another
// setting names it.
constexpr char kDpiVariable[] = "TAMBLOR_FORM_TEST_DPI";

int ExpectedDpi()
{
    const char* dpi = std::getenv(kDpiVariable);
    return dpi != nullptr ? std::atoi(dpi) : 96;
}

// Whatever the system's code page and pixels per inch: every caption has a glyph for
// each of its characters in the font its button draws with, and fits inside the
// button's frame with 2 pixels to spare on either side.
TEST_F(Form, EveryCaptionHasItsGlyphsInTheFontOfItsButtonAndFitsIt)
{
    if (const char* codePage = std::getenv("TAMBLOR_CODE_PAGE")) {
        EXPECT_EQ(GetACP(), UINT(std::atoi(codePage)));
    }
    ASSERT_EQ(GetDeviceCaps(win32::ScreenDc(GetDC(nullptr)).get(), LOGPIXELSY), ExpectedDpi());
    const HDC canvas = CreateCompatibleDC(nullptr);
    std::array<wchar_t, LF_FACESIZE> face{};
    TEXTMETRICW metrics{};
    LONG longest = 0;
    const std::vector<HWND> buttons = Children(window_, L"Button");
    ASSERT_EQ(buttons.size(), 18u);
    for (HWND button : buttons) {
        const std::wstring caption = TextOf(button);
        const auto font = HFONT(SendMessageW(button, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << platform::Narrow(caption);
        SelectObject(canvas, font);
        std::vector<WORD> glyphs(caption.size());
        GetGlyphIndicesW(canvas, caption.c_str(), int(caption.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        EXPECT_EQ(std::ranges::count(glyphs, WORD(0xFFFF)), 0) << platform::Narrow(caption);
        SIZE extent{};
        GetTextExtentPoint32W(canvas, caption.c_str(), int(caption.size()), &extent);
        RECT client{};
        GetClientRect(button, &client);
        EXPECT_LE(extent.cx + 2 * (GetSystemMetrics(SM_CXEDGE) + 2), client.right)
            << platform::Narrow(caption) << " in a button " << client.right << " px wide";
        longest = std::max(longest, extent.cx);
        GetTextFaceW(canvas, int(face.size()), face.data());
        GetTextMetricsW(canvas, &metrics);
    }
    DeleteDC(canvas);
    std::printf("code page %u, %d dpi: %ls, character set %d, height %ld, longest caption %ld px\n",
                GetACP(), ExpectedDpi(), face.data(), metrics.tmCharSet, metrics.tmHeight, longest);
}

// A screen reader names a picture by its window's text: the handbook's title.
TEST_F(Form, PicturesShowTheCoverNamedByTheHandbooksTitle)
{
    const std::vector<HWND> pictures = Children(window_, L"Static");
    ASSERT_EQ(pictures.size(), 3u);
    for (HWND picture : pictures) {
        EXPECT_EQ(TextOf(picture), platform::Widen(forms::kCoverTitle));
        EXPECT_NE(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    }
}

// A page lies on the page control's body: with visual styles it shows the body's themed
// face, as a property sheet's page does, and without them the classic button face.
TEST_F(Form, PagesShowTheThemedTabBodyAndTheButtonFaceWithoutVisualStyles)
{
    const std::vector<HWND> pages = Children(window_, L"TTabSheet");
    ASSERT_EQ(pages.size(), 3u);
    for (HWND page : pages) {
        const HTHEME theme = OpenThemeData(page, L"TAB");
        ASSERT_NE(theme, nullptr) << "visual styles are off in this system";
        const Canvas body(page);
        DrawThemeBackground(theme, body.Dc(), TABP_BODY, 0, &body.Area(), nullptr);
        CloseThemeData(theme);
        EXPECT_EQ(ErasedBackground(page), body.Pixels());

        SetWindowTheme(page, L" ", L" ");
        const std::vector<COLORREF> classic = ErasedBackground(page);
        EXPECT_EQ(std::ranges::count(classic, GetSysColor(COLOR_BTNFACE)), classic.size());
        EXPECT_NE(classic, body.Pixels());
    }
}

// The tests of the window again in a process of their own at each of the larger
// settings, which the system reads once as a process starts.
class FormAtDpi : public ::testing::TestWithParam<int> {};

TEST_P(FormAtDpi, PassesItsTests)
{
    const DWORD dpi = DWORD(GetParam());
    const wchar_t* key = L"Control Panel\\Desktop";
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    SetEnvironmentVariableA(kDpiVariable, std::to_string(dpi).c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const wintest::ChildProcess run(self, L"--gtest_filter=Form.*", wintest::Streams::Ours);
    EXPECT_EQ(run.ExitCode(), 0u);
    SetEnvironmentVariableA(kDpiVariable, nullptr);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"LogPixels");
}

INSTANTIATE_TEST_SUITE_P(Settings, FormAtDpi, ::testing::Values(120, 144, 192));

} // namespace
