#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wintest {

// A program built beside the running test program.
std::filesystem::path SiblingProgram(std::wstring_view fileName);

// Where a started program's windows go and how its first one shows, as a shortcut or
// a launcher asks: the desktop by name, none for ours, and the show command.
struct Placement {
    std::wstring desktop;
    std::optional<WORD> show;
};

// Where a child's standard input and output go: nowhere, to pipes of ours, or to this
// process's own, so that what it reports joins this test's report.
enum class Streams { None, Piped, Ours };

// A child process and the handles that reach it, closed with it.
class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, const std::wstring& arguments,
                 Streams streams, const Placement& placement = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    HANDLE Process() const { return process_; }
    DWORD Id() const { return id_; }
    HANDLE Input() const { return input_; }
    HANDLE Output() const { return output_; }
    void CloseInput();
    // Waits a minute at most for the end; empty when it has not ended by then.
    std::optional<DWORD> ExitCode() const;

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
};

// Another process holds the file open with no sharing, as word processors do, for as
// long as this lives.
class HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& file);
    ~HeldFile();
    bool Held() const { return held_; }

private:
    ChildProcess holder_;
    bool held_ = false;
};

// Where the application that the test prefix registers for the documents' types
// records what it was asked to open.
inline const std::filesystem::path kLaunchFolder = L"c:\\launches";
void ForgetLaunches();
// Waits a minute at most for `count` launches and returns what is recorded by then,
// sorted: for each, the show command and the path, "9 c:\Tamblor\Приказ.doc".
std::vector<std::string> Launches(std::size_t count);

// A window's class name, and its text.
std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
// The window's descendants of the class, in the system's order; all of them for an
// empty class.
std::vector<HWND> Children(HWND parent, std::wstring_view windowClass);

// Runs `condition` until it holds, a minute at most; whether it came to hold.
template <typename Condition> bool Eventually(Condition condition)
{
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (condition())
            return true;
        Sleep(100);
    }
    return condition();
}

} // namespace wintest
