/*
 * Drives the real main window under an X server and a window manager, with clicks and keys sent by
 * xdotool, and checks what the user would see and get. The fixture builds a fresh window in a
 * scratch home for each test, waits until it is placed, and offers helpers that click a button,
 * follow the focus or wait for a document. Results of input arrive later, so the tests wait on
 * conditions instead of reading state at once. Error boxes are answered by an ErrorBoxWatch, which
 * must exist before the action that raises the box. The start-up tests at the end do without the
 * fixture.
 */
#include "gui_driver.h"

#include "app/qt/application.h"
#include "documents/catalog.h"
#include "forms/form1_layout.h"
#include "forms/qt/form1.h"
#include "forms/qt/image.h"
#include "tests/support/delivery.h"
#include "tests/support/linux/child_process.h"
#include "tests/support/linux/scratch_home.h"
#include "tests/support/main_window_buttons.h"
#include "tests/support/read_file.h"

#include <QAccessible>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ButtonRow = MainWindowButton;
// Some tests address rows by position: 15 is Button27, 16 is Button28 and 17 is Button29, so
// reordering the table changes what they click.
constexpr auto& kButtons = kMainWindowButtons;

// The order is that of the tabs, since the tests use the page's index in the tab widget as the
// index here.
const struct {
    const char* name;
    const char* caption;
    const char* image;
    QRect imageGeometry;
} kPages[] = {
    {"TabSheet1", "- 1 -", "Image1", {400, 8, 137, 193}},
    {"TabSheet2", "Бланки финотчетов", "Image2", {328, 16, 209, 281}},
    {"TabSheet3", "Документы по трансформации баланса", "Image3", {328, 16, 209, 281}},
};

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// The button must be one of the catalogue's, because the entry found is dereferenced at once.
std::string PathOf(const char* button)
{
    return DocumentCatalog::PathOf(*DocumentCatalog::FindByButton(button));
}

// Members are destroyed in reverse order, so the window goes before the scratch home it was built
// under.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Uses the global Application, which the test program's main creates before any test runs.
        form = std::make_unique<TForm1>(Application->Dispatcher());
        form->show();
        // Until the window manager has framed the window, its position is not final and a click
        // could land beside it.
        ASSERT_TRUE(WaitUntilShown(*form));
        // The tab widget belongs to the form; this pointer only borrows it and is valid as long as
        // the form is.
        pages = form->findChild<QTabWidget*>("PageControl1");
        ASSERT_NE(pages, nullptr);
    }

    // Searches the whole tree below the form by object name, and gives null when no widget of that
    // type has the name.
    template <typename T = QWidget> T* Child(const char* name) const
    {
        return form->findChild<T*>(Q(name));
    }

    // Clicks the page's tab and the button on it, as a user does.
    void ClickButtonOf(const ButtonRow& row)
    {
        // The button can take a click only once its page is the current one, so each step waits
        // for the effect of the one before. A failed ASSERT in here leaves this helper, not the
        // test that called it.
        ClickAt(*pages->tabBar(), pages->tabBar()->tabRect(row.page).center());
        ASSERT_TRUE(WaitUntil([&] { return pages->currentIndex() == row.page; }));
        auto* button = Child<QPushButton>(row.name);
        ASSERT_TRUE(WaitUntil([&] { return button->isVisible(); }));
        ClickAt(*button, button->rect().center());
    }

    // The page's buttons in tab order, with the focus on the first.
    std::vector<QString> FocusOnFirstButtonOf(int page) const
    {
        // The page must be the current one when this is called, since a widget on a hidden page
        // cannot take the focus at once.
        std::vector<QString> order;
        for (const ButtonRow& row : kButtons)
            if (row.page == page)
                order.push_back(row.name);
        Child(order.front().toUtf8().constData())->setFocus();
        return order;
    }

    // What has the focus once the keys have moved it.
    static QString FocusAfter(const char* keys)
    {
        // Waits for the focus to leave the widget that had it, so a key that moves nothing fails
        // once the wait runs out. The name is empty when no widget has the focus.
        const QWidget* before = QApplication::focusWidget();
        PressKeys(keys);
        EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() != before; })) << keys;
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }

    // Events are processed meanwhile, so the click's handler runs.
    static void ExpectDelivered(const ButtonRow& row)
    {
        const TDocumentEntry& entry = *DocumentCatalog::FindByButton(row.name);
        const fs::path path = Utf8Path(DocumentCatalog::PathOf(entry));
        // The file may exist before it is fully written, so its size must match too; the bytes are
        // compared only after that. The order inside the condition matters, as file_size throws
        // for a file that is not there.
        ASSERT_TRUE(
            WaitUntil([&] { return fs::exists(path) && fs::file_size(path) == entry.size; }));
        EXPECT_EQ(ReadFile(path), ReadFile(CarriedDocumentPath(entry.fileName)));
    }

    ScratchHome home; // first, so that the window is built under it
    std::unique_ptr<TForm1> form;
    QTabWidget* pages = nullptr;
};

TEST_F(MainWindow, IsTheFixedSizeWindowOfTheLayout)
{
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "Tamblor");
    // The position is that of the frame with its title bar, while the size below is that of the
    // area inside it.
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(156, 287));
    EXPECT_EQ(form->size(), QSize(582, 356));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowIcon().isNull());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));

    // The window manager's view: no maximise, no resize, and a request to maximise
    // leaves the window as it is.
    const QString actions = WindowProperty(*form, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_MINIMIZE")) << actions.toStdString();
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE"));
    // The bare word covers both the horizontal and the vertical maximise action.
    EXPECT_FALSE(actions.contains("MAXIMIZE"));
    EXPECT_FALSE(actions.contains("_NET_WM_ACTION_RESIZE"));
    RequestMaximise(*form);
    // The expected outcome is that nothing changes, so there is no condition to wait for, only a
    // fixed time in which a change would have shown.
    ProcessEventsForAWhile();
    EXPECT_EQ(form->size(), QSize(582, 356));
    EXPECT_FALSE(WindowProperty(*form, "_NET_WM_STATE").contains("MAXIMIZED"));

    EXPECT_TRUE(fs::is_directory(home.Folder())) << "the window's construction makes the folder";
}

// Title bars, task bars and switchers each take the size they show.
TEST_F(MainWindow, OffersItsIconInTheSizesDesktopsShow)
{
    EXPECT_EQ(form->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    const QString icons = WindowProperty(*form, "_NET_WM_ICON");
    for (const char* size : {"16 x 16", "32 x 32", "48 x 48"})
        EXPECT_TRUE(icons.contains(QStringLiteral("Icon (%1)").arg(size))) << size;
}

TEST_F(MainWindow, PagesTabsAndPicturesAreThoseOfTheLayout)
{
    EXPECT_EQ(pages->parentWidget(), form.get());
    EXPECT_EQ(pages->geometry(), QRect(8, 8, 569, 337));
    EXPECT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(QFontInfo(pages->tabBar()->font()).bold());

    // The first page's picture serves as the reference; equal cache keys below prove that the
    // other pages share its pixels and have not decoded their own.
    const QPixmap& shared = Child<TImage>("Image1")->Picture();
    EXPECT_EQ(shared.size(), QSize(264, 373));
    QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(pages->tabBar());
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(kPages[index].name);
        QWidget* page = pages->widget(index);
        EXPECT_EQ(page->objectName(), kPages[index].name);
        EXPECT_EQ(pages->tabText(index), Q(kPages[index].caption));
        EXPECT_EQ(tabs->child(index)->text(QAccessible::Name), Q(kPages[index].caption));
        // Measured with the tab bar's own bold font, in which captions are wider than in the
        // regular one.
        const QFontMetrics metrics(pages->tabBar()->font());
        EXPECT_GE(pages->tabBar()->tabRect(index).width(),
                  metrics.horizontalAdvance(pages->tabText(index)));

        auto* image = Child<TImage>(kPages[index].image);
        ASSERT_NE(image, nullptr);
        // A screen reader finds a picture, named by the handbook's title.
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(image);
        EXPECT_EQ(described->role(), QAccessible::Graphic);
        EXPECT_EQ(described->text(QAccessible::Name), Q(forms::kCoverTitle.data()));
        EXPECT_EQ(image->parentWidget(), page);
        EXPECT_EQ(image->geometry(), kPages[index].imageGeometry);
        EXPECT_EQ(image->Picture().cacheKey(), shared.cacheKey()) << "one decoded copy";

        // Stretched to fill the box exactly: the picture's corners are the box's.
        pages->setCurrentIndex(index);
        // Rendered at the size of the box, so each point can be compared with the point of the
        // picture it was scaled from.
        const QImage shown = image->grab().toImage();
        const QImage picture = shared.toImage();
        EXPECT_EQ(shown.size(), image->size());
        // Compares two opposite corners, one pixel in from the edge. On the first page the box is
        // 137 by 193 and the picture 264 by 373, so (135, 191) is held against (262, 371). Scaling
        // blends neighbouring pixels, hence a tolerance in grey levels and not equality.
        for (const auto& [inBox, inPicture] :
             {std::pair{QPoint(1, 1), QPoint(1, 1)},
              std::pair{QPoint(shown.width() - 2, shown.height() - 2),
                        QPoint(picture.width() - 2, picture.height() - 2)}})
            EXPECT_LT(std::abs(qGray(shown.pixel(inBox)) - qGray(picture.pixel(inPicture))), 24);
    }
    pages->setCurrentIndex(0);
}

TEST_F(MainWindow, ButtonsAreThoseOfTheLayoutAndShowTheirWholeCaption)
{
    for (const ButtonRow& row : kButtons) {
        SCOPED_TRACE(row.name);
        auto* button = Child<QPushButton>(row.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), pages->widget(row.page));
        EXPECT_EQ(button->text(), Q(row.caption));
        EXPECT_EQ(button->geometry(), QRect(row.left, row.top, row.width, kButtonHeight));
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
        EXPECT_TRUE(button->isEnabled());

        const QFontInfo font(button->font());
        EXPECT_FALSE(font.bold());
        EXPECT_EQ(font.pixelSize(), 11);
        // Either the named font is installed or Liberation Sans stands in for it; another
        // substitute could have other widths and clip the captions.
        EXPECT_TRUE(font.family() == "MS Sans Serif" || font.family() == "Liberation Sans")
            << font.family().toStdString();

        QStyleOptionButton option;
        // The style is asked for the room it leaves inside the button's border, since the button's
        // full width would overstate what the caption has.
        option.initFrom(button);
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()), contents.width())
            << "the caption is clipped";

        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                  Q(row.caption));
    }
}

TEST_F(MainWindow, TabWalksTheVisiblePageInTheLayoutsOrderAndSpaceClicks)
{
    // Keys go to whichever window has the focus, so the window must hold it before the first one
    // is sent.
    ASSERT_TRUE(ActivateForInput(*form));
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(kPages[page].name);
        const std::vector<QString> order = FocusOnFirstButtonOf(page);

        // From the first button through the rest, the tabs, and back to the first.
        std::vector<QString> expected(order.begin() + 1, order.end());
        // With buttons A, B and C and the focus on A, the walk is B, C, the tab bar, then A again.
        expected.push_back(pages->tabBar()->objectName());
        expected.push_back(order.front());
        std::vector<QString> walked;
        // Stops after the expected number of steps, so a wrong order ends in a failed comparison
        // and not in an endless walk.
        while (walked.size() < expected.size())
            walked.push_back(FocusAfter("Tab"));
        EXPECT_EQ(walked, expected);

        PressKeys("ctrl+Tab");
        // The pages wrap: after the third, (2 + 1) % 3 is 0. The loop therefore ends on the first
        // page, and one step back from there reaches the third, where Button28 is.
        ASSERT_TRUE(WaitUntil([&] { return pages->currentIndex() == (page + 1) % 3; }));
    }

    PressKeys("ctrl+shift+Tab");
    ASSERT_TRUE(WaitUntil([&] { return pages->currentIndex() == 2; }));
    Child("Button28")->setFocus();
    PressKeys("space");
    ExpectDelivered(kButtons[16]);
    EXPECT_EQ(home.Launches(1), std::vector<std::string>{PathOf("Button28")});
}

// Right/Down and Left/Up walk the buttons of the page as Tab and Shift+Tab do,
// wrapping at either end, as the Windows build's do.
TEST_F(MainWindow, ArrowKeysWalkThePagesButtonsInTabOrder)
{
    ASSERT_TRUE(ActivateForInput(*form));
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(kPages[page].name);
        pages->setCurrentIndex(page);
        const std::vector<QString> order = FocusOnFirstButtonOf(page);

        const std::size_t count = order.size();
        std::vector<QString> expected, walked;
        // Goes once round forwards, then two steps back. With three buttons the indexes are 1, 2,
        // 0 and then 2, 1, so both ends are crossed. Adding count before taking one away keeps the
        // unsigned index from going below zero. Even steps use the horizontal arrow and odd ones
        // the vertical, so both keys of each pair are tried.
        for (std::size_t step = 0, at = 0; step < count + 2; ++step) {
            const bool forward = step < count;
            at = forward ? (at + 1) % count : (at + count - 1) % count;
            expected.push_back(order[at]);
            walked.push_back(
                FocusAfter(forward ? (step % 2 ? "Down" : "Right") : (step % 2 ? "Up" : "Left")));
        }
        EXPECT_EQ(walked, expected);
    }
}

// On a laptop's screen, smaller than the window at its designed place: the window
// moves just enough to lie wholly inside the work area.
class SmallScreen : public MainWindow {};

TEST_F(SmallScreen, TheWindowOpensInsideTheWorkArea)
{
    const QRect area = form->screen()->availableGeometry();
    // The window's top at 287 plus its inner height of 356 reaches 643, so the work area must end
    // above that, or nothing would have to move.
    ASSERT_LT(area.bottom(), 287 + 356) << "the screen is not a small one";
    // The frame's final place comes from the window manager, so it is waited for.
    EXPECT_TRUE(WaitUntil([&] { return area.contains(form->frameGeometry()); }))
        << form->frameGeometry().bottom() << " below " << area.bottom();
    EXPECT_EQ(form->frameGeometry().left(), 156);
    // Touching the bottom edge exactly shows that the window moved no further than it had to; the
    // left edge, which already fitted, stays at 156.
    EXPECT_EQ(form->frameGeometry().bottom(), area.bottom());
    EXPECT_EQ(form->size(), QSize(582, 356));
}

// Each button as a user clicks it: exactly its own document arrives, whole, and is
// opened, so that no handler, catalogue entry or carried file is another's.
TEST_F(MainWindow, EachButtonDeliversExactlyItsOwnDocumentAndOpensIt)
{
    // A sorted set, because the folder's contents are compared as a whole and in order, while the
    // clicks follow the table. The launches are kept in a vector since their order is that of the
    // clicks.
    std::set<std::string> delivered;
    std::vector<std::string> launches;
    for (const ButtonRow& row : kButtons) {
        SCOPED_TRACE(row.name);
        const fs::path path = home.Folder() / Utf8Path(row.file);
        ClickButtonOf(row);
        ASSERT_TRUE(WaitUntil([&] {
            return fs::exists(path) && ReadFile(path) == ReadFile(CarriedDocumentPath(row.file));
        }));
        EXPECT_EQ(fs::file_size(path), DocumentCatalog::FindByButton(row.name)->size);
        delivered.insert(row.file);
        // The folder grows by exactly one file a click, so a stray file or the loss of an earlier
        // document fails at the button that caused it.
        EXPECT_EQ(home.FolderContents(), std::vector(delivered.begin(), delivered.end()));
        launches.push_back(path.string());
        EXPECT_EQ(home.Launches(launches.size()), launches);
    }
}

TEST_F(MainWindow, AFailedDeliveryShowsTheErrorBoxAndTheWindowAnswersTheNextClick)
{
    const ButtonRow& order = kButtons[16];  // Button28, "Приказ.doc"
    const ButtonRow& tables = kButtons[17]; // Button29, "Таблицы.xls"
    const fs::path orderPath = Utf8Path(PathOf(order.name));
    const fs::path tablesPath = Utf8Path(PathOf(tables.name));
    // The two documents are held in different ways: this one by a LibreOffice lock file lying
    // beside it, the other by a write lock on the file itself.
    WriteText(orderPath, "being edited");
    WriteText(home.Folder() / Utf8Path(".~lock.Приказ.doc#"),
              ",user,host,18.12.2026 10:00,file:///home/user/.config/libreoffice/4;");
    WriteText(tablesPath, "being edited");
    const WriteLockHolder lock(tablesPath.string());
    // Without the lock the second click would succeed, and the wait for an error box would run to
    // its end.
    ASSERT_TRUE(lock.Holds());

    for (const ButtonRow* held : {&order, &tables}) {
        SCOPED_TRACE(held->name);
        // Each click needs a new watch, since a watch stops looking after its first box.
        ErrorBoxWatch watch;
        ClickButtonOf(*held);
        ASSERT_TRUE(WaitUntil([&] { return watch.Closed(); }));
        EXPECT_EQ(watch.Text(), CannotCreate(PathOf(held->name)));
        EXPECT_EQ(watch.Title(), QApplication::applicationName());
        EXPECT_EQ(watch.Icon(), QMessageBox::Critical);
        EXPECT_EQ(watch.Buttons(), QMessageBox::Ok);
        EXPECT_TRUE(watch.Modal());
    }
    // The 12 bytes written before are still there, so the failed delivery neither emptied nor
    // replaced the file.
    EXPECT_EQ(ReadFile(orderPath).size(), std::string("being edited").size());
    EXPECT_EQ(ReadFile(tablesPath).size(), std::string("being edited").size());

    // The window answers the next click: the document that is not held goes through.
    ClickButtonOf(kButtons[15]);
    ExpectDelivered(kButtons[15]);
    // The only launch is Button27's: neither failed click opened anything.
    EXPECT_EQ(home.Launches(1), std::vector<std::string>{PathOf("Button27")});
}

// The document is delivered whole, and a launcher that cannot be started says so rather
// than leave the user waiting: here a system without xdg-utils, xdg-open on no PATH,
// which holds only xdotool, which the test clicks with.
TEST_F(MainWindow, ALauncherThatCannotStartShowsTheErrorBoxOverTheDeliveredDocument)
{
    // Copied into a string, because the pointer from getenv need not stay valid once the variable
    // is set anew.
    const std::string path = std::getenv("PATH");
    const fs::path tools = home.Root() / "tools";
    fs::create_directory(tools);
    // The program is looked up while the old PATH still applies; afterwards it could not be found.
    fs::create_symlink(QStandardPaths::findExecutable("xdotool").toStdString(), tools / "xdotool");
    ::setenv("PATH", tools.c_str(), 1);
    ErrorBoxWatch watch;
    ClickButtonOf(kButtons[16]);
    // The outcome is stored and asserted only after PATH is restored, since a failed ASSERT would
    // return at once and leave the later tests without their tools.
    const bool closed = WaitUntil([&] { return watch.Closed(); });
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(closed);
    // Only the first line is fixed text; what follows gives the reason and is checked just for
    // naming the launcher.
    EXPECT_EQ(watch.Text().substr(0, watch.Text().find('\n')),
              "Cannot open file " + PathOf("Button28"));
    EXPECT_NE(watch.Text().find("xdg-open"), std::string::npos) << watch.Text();
    EXPECT_EQ(watch.Icon(), QMessageBox::Critical);
    // The document was written before the launch was tried, so it is there in full although the
    // box appeared.
    ExpectDelivered(kButtons[16]);

    // With the launcher back, the next click opens its document.
    ClickButtonOf(kButtons[15]);
    ExpectDelivered(kButtons[15]);
    EXPECT_EQ(home.Launches(1), std::vector<std::string>{PathOf("Button27")});
}

// A form whose construction fails, for the start-up path.
template <typename Error> class FailingForm : public QWidget {
public:
    // Accepts the dispatcher as the real form does, so that Execute can construct it in the same
    // way, and never finishes construction.
    explicit FailingForm(const forms::Dispatch&) { throw Error(); }
};

// Gives the error a constructor without arguments, which FailingForm needs in order to create it.
struct ResourceMissing : EResNotFound {
    ResourceMissing() : EResNotFound("DOC17") {}
};

TEST(StartUp, AnErrorIsShownAndTheProgramEndsWithOne)
{
    // Must be created before Execute, which shows the box and does not return until it is closed;
    // the watch's timer runs inside the box's own event loop.
    ErrorBoxWatch missing;
    // The pointer's type tells Execute which form to build, and its null value is never used as a
    // form here.
    FailingForm<ResourceMissing>* form = nullptr;
    EXPECT_EQ(Application->Execute(form), 1);
    EXPECT_TRUE(missing.Closed());
    EXPECT_EQ(missing.Text(), "Resource DOC17 not found");
    EXPECT_EQ(missing.Icon(), QMessageBox::Critical);

    // Derived from nothing, so it can be caught only by a handler for any type, which has no
    // message to show.
    struct NotAnException {};
    ErrorBoxWatch foreign;
    FailingForm<NotAnException>* other = nullptr;
    EXPECT_EQ(Application->Execute(other), 1);
    EXPECT_TRUE(foreign.Closed());
    EXPECT_EQ(foreign.Text(), "") << "what is not an Exception has an empty message";
    EXPECT_EQ(foreign.Title(), QApplication::applicationName());
}

} // namespace
