#pragma once

#include "documents/errors.h"

// Runs our code where the platform called into it, so that no error unwinds through the
// platform's own frames: what leaves the action is shown, and what is not an Exception
// is shown with an empty message. Both builds' application objects dispatch through it.
template <typename Action, typename Show>
void RunShowingErrors(Action&& action, Show&& show) noexcept
{
    try {
        try {
            action();
        } catch (const Exception& error) {
            show(error);
        } catch (...) {
            show(Exception(""));
        }
    } catch (...) {
        // Nothing is left that could show an error that the error box itself raised.
    }
}
