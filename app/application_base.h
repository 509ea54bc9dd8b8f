#pragma once

#include "app/run_showing_errors.h"
#include "forms/dispatch.h"

#include <functional>
#include <memory>
#include <vector>

// What the application objects of both builds share: they own the forms, the first of
// which is the main window, and our code runs only through Execute and Dispatch.
// `Derived` supplies Run(), its event loop, and ShowException(), its error box.
template <typename Derived, typename FormBase, Derived*& Global> class TApplicationBase {
public:
    // Start-up: creates the main window and runs the event loop until it closes. An
    // error on the way is shown, and then the program ends all the same, with 1, so that
    // whatever started it learns that it failed; a normal close ends it with 0.
    template <typename Form> int Execute(Form*& mainForm) noexcept
    {
        bool ran = false;
        RunShowingErrors(
            [&] {
                CreateForm(mainForm);
                Self().Run();
                ran = true;
            },
            ErrorDisplay());
        return ran ? 0 : 1;
    }

    // The first form created is the main window. The application owns its forms, and
    // each runs its handlers through Dispatch.
    template <typename Form> void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>(Dispatcher());
        reference = form.get();
        forms_.push_back(std::move(form));
    }

    // Runs one of our event handlers. The platform's own frames know nothing of our
    // errors, so an error must stop here, before it unwinds through them.
    template <typename Handler> void Dispatch(Handler&& handler) noexcept
    {
        RunShowingErrors(handler, ErrorDisplay());
    }

    // Dispatch, for a form to take at its construction.
    forms::Dispatch Dispatcher()
    {
        return [this](const std::function<void()>& handler) { Dispatch(handler); };
    }

protected:
    // The application is the global `Global` for as long as it lives.
    explicit TApplicationBase(Derived& self) { Global = &self; }
    // Its forms go first, before what they were made under: a platform's application
    // object that is a base class declared ahead of this one.
    ~TApplicationBase()
    {
        forms_.clear();
        Global = nullptr;
    }
    TApplicationBase(const TApplicationBase&) = delete;
    TApplicationBase& operator=(const TApplicationBase&) = delete;

    FormBase* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    auto ErrorDisplay() { return std::bind_front(&Derived::ShowException, &Self()); }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    std::vector<std::unique_ptr<FormBase>> forms_;
};
