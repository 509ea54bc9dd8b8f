#pragma once

#include "platform/shell.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace forms {

using Handler = std::function<void()>;
using Handlers = std::map<std::string, Handler, std::less<>>;

// TForm1's published handlers, by the names the description's OnClick gives them. C++
// cannot find a method by its name, so both builds' windows take them from here: for
// each button of the catalogue, one named after it with "Click" that delivers that
// button's document, owned by the window `owner` names when the handler runs, and
// does nothing else. A handler catches nothing: an error goes on to the error display.
Handlers Form1Handlers(std::function<platform::OwnerWindow()> owner);

bool IsForm1Handler(std::string_view name);

} // namespace forms
