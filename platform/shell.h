#pragma once

#include <string>

namespace platform {

// The native handle of the window a launch belongs to (an HWND on Windows).
using OwnerWindow = void*;

// Asks the desktop to open the file with the user's default application for its
// type. Returns at once; whether the launch succeeds is not reported.
void OpenWithDefaultApplication(const std::string& path, OwnerWindow owner) noexcept;

} // namespace platform
