#pragma once

#include <string>
#include <sys/stat.h>

namespace platform {

// Whether LibreOffice has the file open, as its lock file beside the file tells: one
// written on this host counts only while a process of this user holds the file open
// (a LibreOffice that crashed leaves its lock file behind); one written on another
// host, reaching a shared folder, always counts. Only a lock file in LibreOffice's own
// form counts. `folder` is a descriptor of the file's folder, `file` its status.
bool IsHeldByOffice(int folder, const std::string& fileName, const struct stat& file);

} // namespace platform
