#pragma once

#include "app/run_showing_errors.h"
#include "documents/errors.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

// The application object: creates the forms, runs the event loop and is the one
// place where errors are shown. The program sets none of its properties, so error
// boxes carry the default title, the executable's name without its extension.
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Start-up: creates the main window and runs the event loop until it closes. An
    // error on the way is shown, and then the program ends all the same.
    template <typename Form> int Execute(Form*& mainForm) noexcept
    {
        RunShowingErrors(
            [&] {
                CreateForm(mainForm);
                Run();
            },
            std::bind_front(&TApplication::ShowException, this));
        return 0;
    }

    // The first form created is the main window. The application owns its forms.
    template <typename Form> void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        forms_.push_back(std::move(form));
    }

    // Runs our code for a message the event loop dispatched. An error must stop here,
    // before it unwinds through the system's window manager, which knows nothing of it.
    template <typename Handler> void Dispatch(Handler&& handler) noexcept
    {
        RunShowingErrors(handler, std::bind_front(&TApplication::ShowException, this));
    }

    // The error box: modal to the main window, the message as its text, the stop icon
    // and one OK button.
    void ShowException(const Exception& error);

    std::wstring Title() const;

private:
    void Run();

    std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object, as long as it exists.
extern TApplication* Application;
