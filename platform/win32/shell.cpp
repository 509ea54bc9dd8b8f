#include "platform/shell.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

// No verb: the shell runs the default action of the file's type.
void OpenWithDefaultApplication(const std::string& path, OwnerWindow owner) noexcept
{
    ShellExecuteW(static_cast<HWND>(owner), nullptr, Widen(path).c_str(), nullptr, nullptr,
                  SW_RESTORE);
}

} // namespace platform
