#pragma once

#include <functional>
#include <map>
#include <string>

namespace forms {

using Handler = std::function<void()>;
// A window's handlers, by the names its description's OnClick gives them.
using Handlers = std::map<std::string, Handler, std::less<>>;

// How a window runs the code of ours that the platform calls it for: the application
// that creates the window hands this in, so that an error stops there and is shown,
// and the window knows nothing of the application.
using Dispatch = std::function<void(const std::function<void()>& handler)>;

} // namespace forms
