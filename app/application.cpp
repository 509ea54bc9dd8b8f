/*
 * Shows the first form and runs Qt's event loop, turning an error that escapes event delivery into
 * a modal message box.
 */
#include "app/application.h"

#include <QMessageBox>

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Application = this;
}

// The forms go before the QApplication they were made under.
TApplication::~TApplication()
{
    forms_.clear();
    Application = nullptr;
}

void TApplication::Run()
{
    // Needs a form in the list; Execute calls CreateForm first.
    forms_.front()->show();
    exec();
}

void TApplication::ShowException(const Exception& error)
{
    // An error while the first form is being constructed finds the list empty, so the box has no
    // parent.
    QWidget* owner = forms_.empty() ? nullptr : forms_.front().get();
    QMessageBox box(QMessageBox::Critical, applicationName(),
                    QString::fromStdString(error.Message()), QMessageBox::Ok, owner);
    // Otherwise Qt would guess the format and could render a message containing tags as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when delivery throws, so Qt sees the event as unhandled.
    bool handled = false;
    RunShowingErrors([&] { handled = QApplication::notify(receiver, event); },
                     std::bind_front(&TApplication::ShowException, this));
    return handled;
}
