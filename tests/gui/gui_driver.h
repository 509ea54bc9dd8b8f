#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

// Real input for a real window: xdotool hands it to the X server, which delivers it
// as it would a mouse's or a keyboard's.
// Clicks at a point of the widget, placed by where the X server has its window now.
void ClickAt(const QWidget& widget, QPoint local);
void PressKeys(const char* keys);

// Waits, processing events, until the window manager has mapped and framed the window:
// it then stands where it stays and takes clicks.
bool WaitUntilShown(QWidget& window);
// As WaitUntilShown, and then until the window holds the keyboard focus.
bool ActivateForInput(QWidget& window);
// Processes events until the condition holds; false when it never did.
bool WaitUntil(const std::function<bool()>& condition);
// Lets the window manager answer a request that should change nothing.
void ProcessEventsForAWhile();

// A property of the window as the X server holds it, as xprop prints it.
QString WindowProperty(const QWidget& window, const char* property);
// Asks the window manager to maximise the window.
void RequestMaximise(QWidget& window);

// Watches for the next error box, notes what it shows and presses its OK button with
// a real click, from within the box's own event loop.
class ErrorBoxWatch {
public:
    ErrorBoxWatch();

    bool Closed() const;
    std::string Text() const { return text_; }
    QString Title() const { return title_; }
    QMessageBox::Icon Icon() const { return icon_; }
    QMessageBox::StandardButtons Buttons() const { return buttons_; }
    bool Modal() const { return modal_; }

private:
    void Check();

    QTimer timer_;
    bool clicked_ = false;
    std::string text_;
    QString title_;
    QMessageBox::Icon icon_ = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons_;
    bool modal_ = false;
};
