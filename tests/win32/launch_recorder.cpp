// Stands in for the application registered for the documents' types. Started as
// launch_recorder FOLDER PATH, it leaves one file in FOLDER, named *.launch, holding the
// show command it was started with and the PATH it was asked to open, as UTF-8.
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3)
        return 1;
    // Written under a name of its own and linked under the record's name when complete,
    // so that a reader never sees half a record. The first name stays taken: renamed
    // away, it would be free for a launch at the same moment, whose record would then
    // want the same name.
    wchar_t partial[MAX_PATH];
    if (GetTempFileNameW(arguments[1], L"run", 0, partial) == 0)
        return 1;
    const std::string record = std::to_string(show) + ' ' + platform::Narrow(arguments[2]);
    const HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool complete = file != INVALID_HANDLE_VALUE &&
                          WriteFile(file, record.data(), DWORD(record.size()), &written, nullptr) &&
                          written == record.size();
    CloseHandle(file);
    return complete &&
                   CreateHardLinkW((std::wstring(partial) + L".launch").c_str(), partial, nullptr)
               ? 0
               : 1;
}
