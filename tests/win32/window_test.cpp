// The program itself, started as a user starts it, on a display of its own: its
// window is found, clicked and typed at from this process, as a user would.
#include "tests/win32/support.h"

#include "documents/catalog.h"
#include "platform/win32/wide_text.h"
#include "tests/support/main_window_buttons.h"
#include "tests/support/read_file.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace fs = std::filesystem;
using wintest::Eventually;

namespace {

const fs::path kFolder = L"c:\\Tamblor";

std::wstring ClassOf(HWND window)
{
    std::array<wchar_t, 64> name{};
    GetClassNameW(window, name.data(), int(name.size()));
    return name.data();
}

std::wstring TextOf(HWND window)
{
    std::array<wchar_t, 256> text{};
    GetWindowTextW(window, text.data(), int(text.size()));
    return text.data();
}

template <typename Predicate> struct TopLevelSearch {
    Predicate& predicate;
    HWND found = nullptr;
};

// Enumeration callbacks are named functions: 32-bit Windows calls them as stdcall.
template <typename Predicate> BOOL CALLBACK LookAtTopLevel(HWND window, LPARAM state)
{
    auto& search = *reinterpret_cast<TopLevelSearch<Predicate>*>(state);
    if (search.predicate(window))
        search.found = window;
    return search.found == nullptr;
}

template <typename Predicate> HWND FindTopLevel(Predicate predicate)
{
    TopLevelSearch<Predicate> search{predicate};
    EnumWindows(LookAtTopLevel<Predicate>, LPARAM(&search));
    return search.found;
}

struct ChildSearch {
    std::wstring_view windowClass;
    std::vector<HWND> found;
};

BOOL CALLBACK LookAtChild(HWND window, LPARAM state)
{
    auto& search = *reinterpret_cast<ChildSearch*>(state);
    if (ClassOf(window) == search.windowClass)
        search.found.push_back(window);
    return TRUE;
}

std::vector<HWND> Children(HWND parent, std::wstring_view windowClass)
{
    ChildSearch search{windowClass, {}};
    EnumChildWindows(parent, LookAtChild, LPARAM(&search));
    return search.found;
}

RECT ClientRectangle(HWND window)
{
    RECT rectangle{};
    GetClientRect(window, &rectangle);
    return rectangle;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(kFolder);
        wintest::ForgetLaunches();
        program_ = std::make_unique<wintest::ChildProcess>(
            fs::absolute(Utf8Path(TAMBLOR_EXECUTABLE)), L"", false);
        WaitForInputIdle(program_->Process(), 60'000);
        ASSERT_TRUE(Eventually([&] {
            window_ = FindTopLevel(
                [&](HWND window) { return Owns(window) && ClassOf(window) == L"TForm1"; });
            return window_ != nullptr && IsWindowVisible(window_);
        }));
        pageControl_ = Children(window_, WC_TABCONTROLW).at(0);
    }

    // Closing the window ends the program, with 0.
    void TearDown() override
    {
        if (window_ == nullptr)
            return;
        PostMessageW(window_, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_->ExitCode(), 0u);
    }

    bool Owns(HWND window) const
    {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        return process == program_->Id();
    }

    // As the page control's own keyboard and mouse handling does it: the form hears of it.
    void TurnTo(int page) const
    {
        SendMessageW(pageControl_, TCM_SETCURFOCUS, WPARAM(page), 0);
        ASSERT_EQ(SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0), page);
    }

    HWND VisibleButton(std::string_view caption) const
    {
        const std::wstring wanted = platform::Widen(caption);
        for (HWND button : Children(window_, L"Button"))
            if (IsWindowVisible(button) && TextOf(button) == wanted)
                return button;
        return nullptr;
    }

    // Posted, so that an error box the click brings up does not hold this process.
    void Click(std::string_view caption) const
    {
        const HWND button = VisibleButton(caption);
        ASSERT_NE(button, nullptr) << caption;
        PostMessageW(button, BM_CLICK, 0, 0);
    }

    HWND ErrorBox() const
    {
        return FindTopLevel([&](HWND window) {
            return ClassOf(window) == L"#32770" && GetWindow(window, GW_OWNER) == window_ &&
                   IsWindowVisible(window);
        });
    }

    HWND Focus() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info);
        return info.hwndFocus;
    }

    std::unique_ptr<wintest::ChildProcess> program_;
    HWND window_ = nullptr;
    HWND pageControl_ = nullptr;
};

bool Delivered(const TDocumentEntry& entry)
{
    const fs::path path = Utf8Path(DocumentCatalog::PathOf(entry));
    return fs::exists(path) && ReadFile(path) == ReadFile(CarriedDocumentPath(entry.fileName));
}

std::string Launch(const TDocumentEntry& entry)
{
    return std::to_string(SW_RESTORE) + ' ' + DocumentCatalog::PathOf(entry);
}

// The window is laid out at 96 pixels per inch and scaled to the system's setting.
void ExpectLayoutAt(HWND window, int dpi)
{
    const auto scaled = [dpi](LONG pixels) { return LONG(MulDiv(pixels, dpi, 96)); };
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, scaled(156));
    EXPECT_EQ(frame.top, scaled(287));
    const RECT client = ClientRectangle(window);
    EXPECT_EQ(client.right, scaled(582));
    EXPECT_EQ(client.bottom, scaled(356));

    // Each picture box is the size of its place: the picture is stretched to fill it.
    std::vector<std::pair<LONG, LONG>> pictures;
    for (HWND picture : Children(window, L"Static")) {
        const RECT box = ClientRectangle(picture);
        pictures.emplace_back(box.right, box.bottom);
    }
    EXPECT_EQ(pictures, (std::vector<std::pair<LONG, LONG>>{{scaled(137), scaled(193)},
                                                            {scaled(209), scaled(281)},
                                                            {scaled(209), scaled(281)}}));
}

TEST_F(Program, OpensAFixedWindowLaidOutAsDescribedAndMakesTheFolder)
{
    EXPECT_EQ(TextOf(window_), L"Tamblor");
    const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(fs::is_directory(kFolder));
    EXPECT_EQ(TabCtrl_GetItemCount(pageControl_), 3);
    EXPECT_EQ(SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0), 0);
    ExpectLayoutAt(window_, 96);
}

// The program started with the display set to 120 pixels per inch.
class ProgramAt120Dpi : public Program {
protected:
    void SetUp() override
    {
        const DWORD dpi = 120;
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof dpi);
        Program::SetUp();
    }
    void TearDown() override
    {
        Program::TearDown();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels");
    }
};

TEST_F(ProgramAt120Dpi, ScalesItsLayout)
{
    ExpectLayoutAt(window_, 120);
}

// The form's font as its buttons ask for it, realised here in the same system.
struct FormFont {
    FormFont()
    {
        LOGFONTW description{};
        description.lfHeight = -11;
        description.lfWeight = FW_NORMAL;
        description.lfCharSet = RUSSIAN_CHARSET;
        std::wcscpy(description.lfFaceName, L"MS Sans Serif");
        font = CreateFontIndirectW(&description);
        SelectObject(canvas, font);
    }
    ~FormFont()
    {
        DeleteDC(canvas);
        DeleteObject(font);
    }
    HDC canvas = CreateCompatibleDC(nullptr);
    HFONT font;
};

// Whatever the system's code page: every caption has a glyph for each of its characters
// in the font it is drawn in, and fits its button inside the button's edges.
TEST_F(Program, DrawsEveryCaptionWithItsGlyphsInsideItsButton)
{
    if (const char* codePage = std::getenv("TAMBLOR_CODE_PAGE")) {
        EXPECT_EQ(GetACP(), UINT(std::atoi(codePage)));
    }
    const FormFont form;
    std::array<wchar_t, LF_FACESIZE> face{};
    GetTextFaceW(form.canvas, int(face.size()), face.data());
    TEXTMETRICW metrics{};
    GetTextMetricsW(form.canvas, &metrics);
    LONG longest = 0;
    const std::vector<HWND> buttons = Children(window_, L"Button");
    ASSERT_EQ(buttons.size(), 18u);
    for (HWND button : buttons) {
        const std::wstring caption = TextOf(button);
        std::vector<WORD> glyphs(caption.size());
        GetGlyphIndicesW(form.canvas, caption.c_str(), int(caption.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        EXPECT_EQ(std::ranges::count(glyphs, WORD(0xFFFF)), 0) << platform::Narrow(caption);
        SIZE extent{};
        GetTextExtentPoint32W(form.canvas, caption.c_str(), int(caption.size()), &extent);
        const RECT client = ClientRectangle(button);
        EXPECT_LE(extent.cx, client.right - 4 * GetSystemMetrics(SM_CXEDGE))
            << platform::Narrow(caption);
        longest = std::max(longest, extent.cx);
    }
    std::printf("code page %u: %ls, character set %d, longest caption %ld px\n", GetACP(),
                face.data(), metrics.tmCharSet, longest);
}

TEST_F(Program, DeliversFromEachPageAndGoesOnAfterAnError)
{
    struct Case {
        int page;
        std::string_view caption, button;
    };
    const Case cases[] = {
        {0, "Первичные документы", "Button2"},
        {1, "Отчет о финансовом положении ", "Button9"},
        {2, "Приказ", "Button28"},
    };
    std::vector<std::string> launches;
    for (const Case& c : cases) {
        TurnTo(c.page);
        const TDocumentEntry& entry = *DocumentCatalog::FindByButton(c.button);
        Click(c.caption);
        EXPECT_TRUE(Eventually([&] { return Delivered(entry); })) << entry.fileName;
        launches.push_back(Launch(entry));
    }
    std::ranges::sort(launches);
    EXPECT_EQ(wintest::Launches(launches.size()), launches);

    const TDocumentEntry& order = *DocumentCatalog::FindByButton("Button28");
    {
        wintest::HeldFile held(Utf8Path(DocumentCatalog::PathOf(order)));
        ASSERT_TRUE(held.Held());
        Click("Приказ");
        HWND box = nullptr;
        ASSERT_TRUE(Eventually([&] { return (box = ErrorBox()) != nullptr; }));
        EXPECT_EQ(TextOf(box), L"Tamblor");
        std::array<wchar_t, 256> message{};
        GetDlgItemTextW(box, 0xFFFF, message.data(), int(message.size()));
        EXPECT_EQ(std::wstring(message.data()), L"Cannot create file c:\\Tamblor\\Приказ.doc");
        EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
        EXPECT_FALSE(IsWindowEnabled(window_)); // the box is modal
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(Eventually([&] { return ErrorBox() == nullptr && IsWindowEnabled(window_); }));
    }

    wintest::ForgetLaunches();
    Click("Приказ");
    EXPECT_TRUE(Eventually([&] { return Delivered(order); }));
    EXPECT_EQ(wintest::Launches(1), std::vector<std::string>{Launch(order)});
}

std::vector<std::string> FolderContents()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kFolder))
        names.push_back(platform::Narrow(entry.path().filename().wstring()));
    std::ranges::sort(names);
    return names;
}

// Each button, clicked on its page: exactly its own document arrives, whole, and is
// opened, so that no handler, catalogue entry or carried resource is another's.
TEST_F(Program, EachButtonDeliversExactlyItsOwnDocumentAndOpensIt)
{
    std::vector<std::string> delivered;
    for (const MainWindowButton& button : kMainWindowButtons) {
        SCOPED_TRACE(button.name);
        const fs::path path = kFolder / Utf8Path(button.file);
        wintest::ForgetLaunches();
        TurnTo(button.page);
        Click(button.caption);
        ASSERT_TRUE(Eventually([&] {
            return fs::exists(path) && ReadFile(path) == ReadFile(CarriedDocumentPath(button.file));
        }));
        delivered.emplace_back(button.file);
        std::ranges::sort(delivered);
        EXPECT_EQ(FolderContents(), delivered);
        EXPECT_EQ(wintest::Launches(1), std::vector<std::string>{std::to_string(SW_RESTORE) +
                                                                 " c:\\Tamblor\\" + button.file});
    }
}

TEST_F(Program, TabWalksThePageInItsOrderAndCtrlTabTurnsThePages)
{
    SetForegroundWindow(window_);
    ASSERT_TRUE(Eventually([&] { return Focus() == pageControl_; }));
    const auto press = [](std::initializer_list<WORD> keys) {
        std::vector<INPUT> inputs;
        for (WORD key : keys)
            inputs.push_back({INPUT_KEYBOARD, {.ki = {key, 0, 0, 0, 0}}});
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            inputs.push_back({INPUT_KEYBOARD, {.ki = {*key, 0, KEYEVENTF_KEYUP, 0, 0}}});
        SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    };
    const std::string_view firstPage[] = {
        "Глоссарий к МСФО (приложение)",
        "МСФО для малого и среднего бизнеса",
        "МСФО для МСБ",
        "НСФО 2",
        "Первичные документы",
        "Пример уч.политики по МСФО для МСБ (общая часть)",
        "Пример уч.политики по МСФО для МСБ (орг.часть)",
        "Рабочий план счетов",
        "Пример уч.политика по МСФО для МСБ (Метод.раздел)",
    };
    for (std::string_view caption : firstPage) {
        press({VK_TAB});
        EXPECT_TRUE(Eventually([&] { return Focus() == VisibleButton(caption); })) << caption;
    }
    press({VK_TAB});
    EXPECT_TRUE(Eventually([&] { return Focus() == pageControl_; }));

    press({VK_CONTROL, VK_TAB});
    EXPECT_TRUE(Eventually([&] { return SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0) == 1; }));
    EXPECT_NE(VisibleButton("Отчет о движении денег"), nullptr);
    EXPECT_EQ(VisibleButton("Приказ"), nullptr);
    press({VK_CONTROL, VK_SHIFT, VK_TAB});
    press({VK_CONTROL, VK_SHIFT, VK_TAB});
    EXPECT_TRUE(Eventually([&] { return SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0) == 2; }));
    EXPECT_NE(VisibleButton("Приказ"), nullptr);
}

} // namespace
