// Writes what Windows reports of each file in a folder to a file, one line each: its
// attributes in hexadecimal, a space and its name in UTF-8, so that a test on the Linux
// side can read them with no pipe for the Wine server to inherit.
// Started as file_attributes FOLDER RECORD.
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>

int main()
{
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> arguments(
        CommandLineToArgvW(GetCommandLineW(), &count), LocalFree);
    if (arguments == nullptr || count != 3)
        return 2;
    const LPWSTR* argument = arguments.get();
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> record(_wfopen(argument[2], L"wb"),
                                                                    std::fclose);
    WIN32_FIND_DATAW found{};
    const HANDLE first = FindFirstFileW((std::wstring(argument[1]) + L"\\*").c_str(), &found);
    if (record == nullptr || first == INVALID_HANDLE_VALUE)
        return 1;
    const std::unique_ptr<void, decltype(&FindClose)> search(first, FindClose);
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            std::fprintf(record.get(), "%lx %s\n", found.dwFileAttributes,
                         platform::Narrow(name).c_str());
    } while (FindNextFileW(search.get(), &found));
    return 0;
}
