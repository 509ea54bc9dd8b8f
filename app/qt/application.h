#pragma once

#include "app/application_base.h"
#include "documents/errors.h"

#include <QApplication>
#include <QWidget>

// The application object: creates the forms, runs the event loop and is the one
// place where errors are shown. The program sets none of the properties error boxes
// show, so they carry Qt's default application name, taken from the executable's name.
class TApplication;
// The one application object, as long as it exists.
extern TApplication* Application;

class TApplication : public QApplication,
                     public TApplicationBase<TApplication, QWidget, Application> {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    // The error box: modal, the message as its text, a stop icon and one OK button.
    void ShowException(const Exception& error);

    // The last net for an error that leaves an event handler Dispatch does not wrap.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    friend TApplicationBase;
    void Run();
};
