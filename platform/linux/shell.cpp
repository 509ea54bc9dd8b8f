#include "platform/shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform {

// Qt goes through the desktop portal inside a sandbox and xdg-open outside one; the
// path travels as a URL argument, never through a shell. The window manager decides
// how the application's window comes up, so the owner has no part on this desktop.
void OpenWithDefaultApplication(const std::string& path, OwnerWindow) noexcept
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

} // namespace platform
