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
#include <functional>
#include <set>

// Rectangles compared and shown in failures; the system's type lives in no namespace.
inline bool operator==(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b);
}

inline void PrintTo(const RECT& r, std::ostream* out)
{
    *out << r.left << ',' << r.top << "-" << r.right << ',' << r.bottom;
}

namespace fs = std::filesystem;
using wintest::Children;
using wintest::ClassOf;
using wintest::Eventually;
using wintest::TextOf;

namespace {

const fs::path kFolder = L"c:\\Tamblor";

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

RECT ClientRectangle(HWND window)
{
    RECT rectangle{};
    GetClientRect(window, &rectangle);
    return rectangle;
}

// Presses the keys together, as a user's fingers do, and lets them go in reverse.
void Press(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys)
        inputs.push_back({INPUT_KEYBOARD, {.ki = {key, 0, 0, 0, 0}}});
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        inputs.push_back({INPUT_KEYBOARD, {.ki = {*key, 0, KEYEVENTF_KEYUP, 0, 0}}});
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

RECT WindowRectangle(HWND window)
{
    RECT rectangle{};
    GetWindowRect(window, &rectangle);
    return rectangle;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }

    void Start(const wintest::Placement& placement)
    {
        fs::remove_all(kFolder);
        wintest::ForgetLaunches();
        program_ = std::make_unique<wintest::ChildProcess>(
            fs::absolute(Utf8Path(TAMBLOR_EXECUTABLE)), L"", wintest::Streams::None, placement);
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

    // A page's controls are there once it has shown.
    void ShowEveryPage() const
    {
        for (int page = TabCtrl_GetItemCount(pageControl_) - 1; page >= 0; --page)
            TurnTo(page);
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

    GUITHREADINFO ThreadInfo() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info);
        return info;
    }

    HWND Focus() const { return ThreadInfo().hwndFocus; }

    // The window in front with the keyboard focus on the page control, as it opens.
    void ActivateForKeys() const
    {
        SetForegroundWindow(window_);
        ASSERT_TRUE(Eventually([&] { return Focus() == pageControl_; }));
    }

    // As a click on its taskbar button does, and back, to where it was; messages are
    // handled in their order, so once it is minimised what was posted before is done.
    void MinimiseAndRestore() const
    {
        const RECT before = WindowRectangle(window_);
        PostMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(Eventually([&] { return IsIconic(window_); }));
        PostMessageW(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
        ASSERT_TRUE(Eventually([&] {
            return !IsIconic(window_) && WindowRectangle(window_) == before &&
                   GetForegroundWindow() == window_;
        }));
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

LONG Scaled(LONG pixels, int dpi)
{
    return MulDiv(pixels, dpi, 96);
}

// The window is laid out at 96 pixels per inch and scaled to the system's setting.
void ExpectLayoutAt(HWND window, int dpi)
{
    const auto scaled = [dpi](LONG pixels) { return Scaled(pixels, dpi); };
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

    // The dialog manager tells controls by their IDs, and reads IDOK with no control
    // behind it as the Enter key: each window has its own, none a command's.
    ShowEveryPage();
    std::set<int> ids;
    for (HWND child : Children(window_, {})) {
        const int id = GetDlgCtrlID(child);
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_TRUE(id < IDOK || id > IDCONTINUE) << id;
    }
}

// The program started with the display at a number of pixels per inch, on Wine's
// desktop of the X screen or on a virtual one of a laptop's size.
struct Display {
    int dpi;
    std::wstring desktop; // empty for the X screen's, 1280 x 1024
};

class ProgramOnDisplay : public Program, public ::testing::WithParamInterface<Display> {
protected:
    void SetUp() override
    {
        const DWORD dpi = GetParam().dpi;
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof dpi);
        if (const std::wstring& desktop = GetParam().desktop; !desktop.empty()) {
            // Wine makes a virtual desktop of the size registered under its name.
            const std::wstring size = L"1366x768";
            RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops",
                            desktop.c_str(), REG_SZ, size.c_str(),
                            DWORD((size.size() + 1) * sizeof(wchar_t)));
            ourDesktop_ = GetThreadDesktop(GetCurrentThreadId());
            desktop_ = CreateDesktopW(desktop.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
            ASSERT_NE(desktop_, nullptr);
            // So that this thread finds the program's window and sees its monitor.
            ASSERT_TRUE(SetThreadDesktop(desktop_));
        }
        Start({GetParam().desktop, {}});
    }
    void TearDown() override
    {
        Program::TearDown();
        if (desktop_ != nullptr) {
            SetThreadDesktop(ourDesktop_);
            CloseDesktop(desktop_);
        }
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels");
    }

    HDESK ourDesktop_ = nullptr;
    HDESK desktop_ = nullptr;
};

// Where it fits, at its designed place; on a small screen moved just enough to lie
// wholly inside the work area, above the taskbar.
TEST_P(ProgramOnDisplay, ScalesItsLayoutAndOpensInsideTheWorkArea)
{
    const int dpi = GetParam().dpi;
    ShowEveryPage();
    ExpectLayoutAt(window_, dpi);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const RECT frame = WindowRectangle(window_);
    EXPECT_EQ(frame.left, Scaled(156, dpi));
    if (GetParam().desktop.empty()) {
        EXPECT_EQ(frame.top, Scaled(287, dpi));
    } else {
        EXPECT_EQ(monitor.rcMonitor, (RECT{0, 0, 1366, 768}));
        EXPECT_EQ(frame.bottom, work.bottom);
    }
    RECT inside{};
    IntersectRect(&inside, &frame, &work);
    EXPECT_EQ(inside, frame) << "the frame is not wholly inside the work area";
}

INSTANTIATE_TEST_SUITE_P(Displays, ProgramOnDisplay,
                         ::testing::Values(Display{96, L""}, Display{120, L""},
                                           Display{120, L"Laptop120"}, Display{144, L"Laptop144"}));

// Window-management tools and taskbar menus send these; the window stays as it is.
TEST_F(Program, KeepsItsSizeAgainstMaximiseAndResizeCommands)
{
    const RECT before = WindowRectangle(window_);
    for (const WPARAM command : {SC_MAXIMIZE, SC_SIZE}) {
        SCOPED_TRACE(command);
        PostMessageW(window_, WM_SYSCOMMAND, command, 0);
        MinimiseAndRestore();
        EXPECT_FALSE(IsZoomed(window_));
        EXPECT_FALSE(ThreadInfo().flags & GUI_INMOVESIZE);
        EXPECT_EQ(WindowRectangle(window_), before);
    }
}

// As in a dialog box: the focused button has the focus again when the window comes
// back from the taskbar or from behind another program.
TEST_F(Program, TheFocusedButtonKeepsTheFocusWhenTheWindowComesBack)
{
    ActivateForKeys();
    const auto minimiseAndRestore = [&] { MinimiseAndRestore(); };
    const auto anotherProgramInFront = [&] {
        wintest::ChildProcess other(L"c:\\windows\\system32\\notepad.exe", L"",
                                    wintest::Streams::None);
        HWND otherWindow = nullptr;
        ASSERT_TRUE(Eventually([&] {
            otherWindow = FindTopLevel([&](HWND window) {
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                return process == other.Id() && IsWindowVisible(window);
            });
            return otherWindow != nullptr && GetForegroundWindow() == otherWindow;
        }));
        SetForegroundWindow(window_);
        ASSERT_TRUE(Eventually([&] { return GetForegroundWindow() == window_; }));
        PostMessageW(otherWindow, WM_CLOSE, 0, 0);
        other.ExitCode();
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"minimised and restored", minimiseAndRestore},
        {"another program in front", anotherProgramInFront},
    };
    int tabs = 0;
    for (const auto& [way, leaveAndComeBack] : ways) {
        SCOPED_TRACE(way);
        for (int tab = 0; tab < 2; ++tab, ++tabs)
            Press({VK_TAB});
        const HWND button = VisibleButton(kMainWindowButtons[tabs - 1].caption);
        ASSERT_TRUE(Eventually([&] { return Focus() == button; }));
        leaveAndComeBack();
        EXPECT_TRUE(Eventually([&] { return Focus() == button; }));
    }
}

// As in a dialog box: Space presses the focused button, and so does Enter; the focus
// stays on it.
TEST_F(Program, SpaceAndEnterPressTheFocusedButton)
{
    ActivateForKeys();
    Press({VK_TAB});
    const MainWindowButton& first = kMainWindowButtons[0];
    const HWND button = VisibleButton(first.caption);
    ASSERT_TRUE(Eventually([&] { return Focus() == button; }));
    const TDocumentEntry& entry = *DocumentCatalog::FindByButton(first.name);
    for (const WORD key : {VK_SPACE, VK_RETURN}) {
        SCOPED_TRACE(key);
        fs::remove(Utf8Path(DocumentCatalog::PathOf(entry)));
        wintest::ForgetLaunches();
        Press({key});
        EXPECT_TRUE(Eventually([&] { return Delivered(entry); }));
        EXPECT_EQ(wintest::Launches(1), std::vector<std::string>{Launch(entry)});
        EXPECT_EQ(Focus(), button);
    }
}

// Right/Down and Left/Up walk the buttons of the page as Tab and Shift+Tab do,
// wrapping at either end.
TEST_F(Program, ArrowKeysWalkThePagesButtonsInTabOrder)
{
    ActivateForKeys();
    Press({VK_TAB});
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // Ctrl+Tab, from a button, goes to the first button of the next page.
        if (page > 0)
            Press({VK_CONTROL, VK_TAB});
        ASSERT_TRUE(
            Eventually([&] { return SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0) == page; }));
        std::vector<HWND> order;
        for (const MainWindowButton& button : kMainWindowButtons)
            if (button.page == page)
                order.push_back(VisibleButton(button.caption));
        ASSERT_TRUE(Eventually([&] { return Focus() == order.front(); }));

        const std::size_t count = order.size();
        std::size_t at = 0;
        for (std::size_t step = 0; step < count + 2; ++step) {
            const bool forward = step < count;
            const WORD key =
                forward ? (step % 2 ? VK_DOWN : VK_RIGHT) : (step % 2 ? VK_UP : VK_LEFT);
            at = forward ? (at + 1) % count : (at + count - 1) % count;
            Press({key});
            EXPECT_TRUE(Eventually([&] { return Focus() == order[at]; })) << "step " << step;
        }
        // Back at the first, for Ctrl+Tab to leave from.
        for (std::size_t step = 0; step < 2; ++step)
            Press({VK_RIGHT});
        ASSERT_TRUE(Eventually([&] { return Focus() == order.front(); }));
    }
}

// A shortcut set to "Run: Minimized" starts the program on the taskbar, the program
// in front staying in front.
class ProgramStartedMinimised : public Program {
protected:
    void SetUp() override { Start({L"", SW_SHOWMINNOACTIVE}); }
};

TEST_F(ProgramStartedMinimised, StartsAsItsLauncherAsksItToShow)
{
    EXPECT_TRUE(IsIconic(window_));
    EXPECT_NE(GetForegroundWindow(), window_);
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
    ActivateForKeys();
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
        Press({VK_TAB});
        EXPECT_TRUE(Eventually([&] { return Focus() == VisibleButton(caption); })) << caption;
    }
    Press({VK_TAB});
    EXPECT_TRUE(Eventually([&] { return Focus() == pageControl_; }));

    Press({VK_CONTROL, VK_TAB});
    EXPECT_TRUE(Eventually([&] { return SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0) == 1; }));
    EXPECT_NE(VisibleButton("Отчет о движении денег"), nullptr);
    EXPECT_EQ(VisibleButton("Приказ"), nullptr);
    Press({VK_CONTROL, VK_SHIFT, VK_TAB});
    Press({VK_CONTROL, VK_SHIFT, VK_TAB});
    EXPECT_TRUE(Eventually([&] { return SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0) == 2; }));
    EXPECT_NE(VisibleButton("Приказ"), nullptr);
}

// The program as a damaged copy would carry it, its cover replaced by bytes that are no
// picture: the start fails with the error box alone, titled with the program's name, no
// window of the form stays behind it to be sent the box's messages, and once the box is
// closed the program ends with 1, so that what started it learns of the failure.
TEST(ProgramWithAnUnreadableCover, ShowsTheErrorWithNoWindowLeftAndEndsWithOne)
{
    const fs::path folder = fs::temp_directory_path() / L"Tamblor with no cover";
    const fs::path damaged = folder / L"Tamblor.exe";
    fs::create_directories(folder);
    fs::copy_file(Utf8Path(TAMBLOR_EXECUTABLE), damaged, fs::copy_options::overwrite_existing);
    const HANDLE update = BeginUpdateResourceW(damaged.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    char noPicture[] = "no picture";
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, L"COVER",
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), noPicture,
                                sizeof noPicture));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    const wintest::ChildProcess program(damaged, L"", wintest::Streams::None);
    const auto ours = [&](HWND window) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        return process == program.Id();
    };
    HWND box = nullptr;
    ASSERT_TRUE(Eventually([&] {
        box = FindTopLevel([&](HWND window) {
            return ours(window) && ClassOf(window) == L"#32770" && IsWindowVisible(window);
        });
        return box != nullptr;
    }));
    EXPECT_EQ(TextOf(box), L"Tamblor");
    std::array<wchar_t, 256> message{};
    GetDlgItemTextW(box, 0xFFFF, message.data(), int(message.size()));
    EXPECT_EQ(platform::Narrow(message.data()),
              "Form description, line 44: the picture COVER cannot be read");
    EXPECT_EQ(
        FindTopLevel([&](HWND window) { return ours(window) && ClassOf(window) == L"TForm1"; }),
        nullptr);
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(program.ExitCode(), 1u);
    fs::remove_all(folder);
}

} // namespace
