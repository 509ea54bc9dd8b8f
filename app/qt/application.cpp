#include "app/qt/application.h"

#include <QLoggingCategory>
#include <QMessageBox>

TApplication* Application = nullptr;

namespace {
// What the system answered behind an error box, for QT_LOGGING_RULES="tamblor.errors.debug=true".
Q_LOGGING_CATEGORY(errorCauses, "tamblor.errors", QtInfoMsg)
} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), TApplicationBase(*this)
{
    // A Wayland compositor knows the window's desktop entry, and so its name and icon,
    // by the app_id, which Qt takes from this; X11 desktops match WM_CLASS instead.
    setDesktopFileName(QStringLiteral(TAMBLOR_DESKTOP_ID));
}

void TApplication::Run()
{
    MainForm()->show();
    exec();
}

void TApplication::ShowException(const Exception& error)
{
    if (!error.Cause().Ok())
        qCDebug(errorCauses).noquote() << QString::fromStdString(error.Message()) << "|"
                                       << QString::fromStdString(error.Cause().ToString());
    QWidget* owner = MainForm();
    QMessageBox box(QMessageBox::Critical, applicationName(),
                    QString::fromStdString(error.Message()), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunShowingErrors([&] { handled = QApplication::notify(receiver, event); }, ErrorDisplay());
    return handled;
}
