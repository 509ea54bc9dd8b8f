// Holds a file open with no sharing, as a word processor holds the document it shows.
// Started as file_holder PATH: writes one byte to its standard output once it holds the
// file, and lets go when its standard input closes.
#include <windows.h>

#include <shellapi.h>

int main()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 2)
        return 1;
    const HANDLE held = CreateFileW(arguments[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    DWORD transferred = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "!", 1, &transferred, nullptr);
    char ignored;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &transferred, nullptr) &&
           transferred > 0) {
    }
    CloseHandle(held);
    return 0;
}
