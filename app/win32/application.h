#pragma once

#include "app/application_base.h"
#include "documents/errors.h"

#include <string>

class TForm;

// The application object: creates the forms, runs the event loop and is the one
// place where errors are shown. The program sets none of its properties, so error
// boxes carry the default title, the executable's name without its extension.
class TApplication;
// The one application object, as long as it exists.
extern TApplication* Application;

class TApplication : public TApplicationBase<TApplication, TForm, Application> {
public:
    // `showCommand`: how the main window first shows, as the program was started.
    explicit TApplication(int showCommand);

    // The error box: modal to the main window, the message as its text, the stop icon
    // and one OK button.
    void ShowException(const Exception& error);

    std::wstring Title() const;

private:
    friend TApplicationBase;
    void Run();

    int showCommand_;
};
