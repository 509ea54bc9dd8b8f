#pragma once

#include "forms/dispatch.h"
#include "platform/shell.h"

#include <functional>

namespace forms {

// TForm1's published handlers, by the names the description's OnClick gives them. C++
// cannot find a method by its name, so both builds' windows take them from here: for
// each button of the catalogue, one named after it with "Click" that delivers that
// button's document, owned by the window `owner` names when the handler runs, and
// does nothing else. A handler catches nothing: an error goes on to the error display.
Handlers Form1Handlers(const std::function<platform::OwnerWindow()>& owner);

} // namespace forms
