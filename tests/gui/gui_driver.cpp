#include "gui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// How long a test waits for the window system before it gives up, in milliseconds.
constexpr int kPatience = 20000;

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString WindowId(const QWidget& window)
{
    return QString::number(window.winId());
}

template <typename Reply> using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> XReply<Reply> Take(Reply* reply)
{
    return {reply, &std::free};
}

// The X server's own answer, not Qt's last view of it: the window manager has taken the
// window in (ICCCM's WM_STATE, normal), the server shows it, and Qt has caught up with
// where the frame put it.
bool ManagedAndPlaced(const QWidget& window)
{
    xcb_connection_t* x =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto atom = Take(xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, 8, "WM_STATE"), nullptr));
    const auto state = Take(xcb_get_property_reply(
        x, xcb_get_property(x, 0, id, atom->atom, atom->atom, 0, 1), nullptr));
    constexpr uint32_t kNormalState = 1;
    if (!state || xcb_get_property_value_length(state.get()) < 4 ||
        *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) != kNormalState)
        return false;
    const auto attributes =
        Take(xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const auto origin = Take(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, id, root, 0, 0), nullptr));
    return origin && window.mapToGlobal(QPoint(0, 0)) == QPoint(origin->dst_x, origin->dst_y);
}

} // namespace

void ClickAt(const QWidget& widget, QPoint local)
{
    const QPoint inWindow = widget.mapTo(widget.window(), local);
    Run("xdotool", {"mousemove", "--sync", "--window", WindowId(*widget.window()),
                    QString::number(inWindow.x()), QString::number(inWindow.y()), "click", "1"});
}

void PressKeys(const char* keys)
{
    Run("xdotool", {"key", QString::fromLatin1(keys)});
}

bool WaitUntilShown(QWidget& window)
{
    return WaitUntil([&] { return ManagedAndPlaced(window); });
}

// The window manager gives a new window the focus when it maps it; the one request is for
// a window shown while another had the focus.
bool ActivateForInput(QWidget& window)
{
    if (!WaitUntilShown(window))
        return false;
    if (!window.isActiveWindow())
        window.activateWindow();
    return WaitUntil([&] { return window.isActiveWindow(); });
}

bool WaitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kPatience);
}

void ProcessEventsForAWhile()
{
    QTest::qWait(500);
}

QString WindowProperty(const QWidget& window, const char* property)
{
    return Run("xprop", {"-id", WindowId(window), QString::fromLatin1(property)});
}

void RequestMaximise(QWidget& window)
{
    window.showMaximized();
}

ErrorBoxWatch::ErrorBoxWatch()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    timer_.start(50);
}

bool ErrorBoxWatch::Closed() const
{
    return clicked_ && QApplication::activeModalWidget() == nullptr;
}

void ErrorBoxWatch::Check()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr)
        return;
    timer_.stop();
    text_ = box->text().toStdString();
    title_ = box->windowTitle();
    icon_ = box->icon();
    buttons_ = box->standardButtons();
    modal_ = box->isModal();
    // A box that never shows is closed all the same, so that the test fails, not hangs.
    if (!WaitUntilShown(*box)) {
        box->reject();
        return;
    }
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ClickAt(*ok, ok->rect().center());
    clicked_ = true;
}
