#pragma once

#include "app/run_showing_errors.h"
#include "documents/errors.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// The application object: creates the forms, runs the event loop and is the one
// place where errors are shown. The program sets none of its properties, so error
// boxes carry Qt's default application name, taken from the executable's name.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Start-up: creates the main window and runs the event loop until it closes. An
    // error on the way is shown, and then the program ends all the same.
    template <typename TForm> int Execute(TForm*& mainForm) noexcept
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
    template <typename TForm> void CreateForm(TForm*& reference)
    {
        auto form = std::make_unique<TForm>();
        reference = form.get();
        forms_.push_back(std::move(form));
    }

    // Runs one of our event handlers. Qt's widget libraries are built without
    // exception tables, so an error must stop here, before it unwinds through them.
    template <typename Handler> void Dispatch(Handler&& handler) noexcept
    {
        RunShowingErrors(handler, std::bind_front(&TApplication::ShowException, this));
    }

    // The error box: modal, the message as its text, a stop icon and one OK button.
    void ShowException(const Exception& error);

    // The last net for an error that leaves an event handler Dispatch does not wrap.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void Run();

    std::vector<std::unique_ptr<QWidget>> forms_;
};

// The one application object, as long as it exists.
extern TApplication* Application;
