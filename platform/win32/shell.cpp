#include "platform/shell.h"

#include "platform/win32/system_function.h"
#include "platform/win32/wide_text.h"

#include <objbase.h>
#include <shellapi.h>

namespace platform {

// No verb: the shell runs the default action of the file's type. The shell may hand the
// file to an extension of its own, which needs COM on this thread; COM starts with the
// first request, since nothing before it needs COM, and stays until the process ends.
// The shell tells the user itself when it cannot open the file.
std::string OpenWithDefaultApplication(const std::string& path, OwnerWindow owner)
{
    static const auto initialiseCom =
        SystemFunction<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    static const auto shellExecute =
        SystemFunction<decltype(ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
    [[maybe_unused]] static const HRESULT com =
        initialiseCom ? initialiseCom(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)
                      : E_FAIL;
    if (shellExecute != nullptr)
        shellExecute(static_cast<HWND>(owner), nullptr, Widen(path).c_str(), nullptr, nullptr,
                     SW_RESTORE);
    return {};
}

} // namespace platform
