#include "platform/document_folder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// By hand rather than QDir::homePath: Qt decodes the path as text, which mangles one
// that is not UTF-8, and falls back to the root folder.
std::string Home()
{
    if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && IsAbsolute(user->pw_dir))
        return user->pw_dir;
    return {};
}

} // namespace

// "Tamblor" directly in the user's home stands for the Windows build's c:\Tamblor. The
// home's bytes are kept as they are.
std::string DocumentFolder()
{
    std::string home = Home();
    if (home.empty())
        return {};
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home.back() != '/')
        home += '/';
    return home + "Tamblor";
}

} // namespace platform
