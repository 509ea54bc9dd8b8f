#include "gui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTest>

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

} // namespace

void ClickAt(QPoint global)
{
    Run("xdotool", {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
                    "click", "1"});
}

void PressKeys(const char* keys)
{
    Run("xdotool", {"key", QString::fromLatin1(keys)});
}

// A window manager that is still settling, or a machine under load, may pass over the
// first request, so it is asked again until the window is active.
bool ActivateForInput(QWidget& window)
{
    if (!QTest::qWaitForWindowExposed(&window, kPatience))
        return false;
    int polls = 0;
    return QTest::qWaitFor(
        [&] {
            if (window.isActiveWindow())
                return true;
            if (polls++ % 50 == 0)
                window.activateWindow();
            return false;
        },
        kPatience);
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
    return seen_ && QApplication::activeModalWidget() == nullptr;
}

void ErrorBoxWatch::Check()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr)
        return;
    timer_.stop();
    seen_ = true;
    text_ = box->text().toStdString();
    title_ = box->windowTitle();
    icon_ = box->icon();
    buttons_ = box->standardButtons();
    modal_ = box->isModal();
    if (ActivateForInput(*box)) {
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ClickAt(ok->mapToGlobal(ok->rect().center()));
    }
}
