#pragma once

#include <string>

namespace platform {

// The native handle of the window a launch belongs to (an HWND on Windows).
using OwnerWindow = void*;

// Asks the desktop to open the file with the user's default application for its
// type. Returns at once: empty once the launch has started, or else why it could not
// start; what the launch then does is not reported.
[[nodiscard]] std::string OpenWithDefaultApplication(const std::string& path, OwnerWindow owner);

} // namespace platform
