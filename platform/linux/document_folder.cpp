#include "platform/document_folder.h"

#include <QDir>

namespace platform {

// "Tamblor" directly in the user's home stands for the Windows build's c:\Tamblor.
std::string DocumentFolder()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral("Tamblor")).toStdString();
}

} // namespace platform
