// Starts the program and the minimal window in turns, in one Wine session: the time
// from CreateProcess to the first window shown and painted (the process waiting for
// input), as the median over the rounds, and the ratio of the two.
//
// Usage: startup_timer <rounds> <program> <minimal window>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK LookAt(HWND window, LPARAM state)
{
    auto& search = *reinterpret_cast<Search*>(state);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.process && IsWindowVisible(window))
        search.found = window;
    return search.found == nullptr;
}

HWND VisibleWindowOf(DWORD process)
{
    Search search{process};
    EnumWindows(LookAt, LPARAM(&search));
    return search.found;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// Milliseconds to the window shown and idle; the program is closed afterwards.
double Measure(const wchar_t* program)
{
    std::wstring commandLine = L'"' + std::wstring(program) + L'"';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    LARGE_INTEGER start, shown;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        std::fprintf(stderr, "cannot start %ls\n", program);
        std::exit(1);
    }
    HWND window = nullptr;
    // A millisecond's sleep between looks: the poll stays out of the program's way.
    for (int attempt = 0;
         attempt < 60'000 && (window = VisibleWindowOf(started.dwProcessId)) == nullptr; ++attempt)
        Sleep(1);
    WaitForInputIdle(started.hProcess, 60'000);
    QueryPerformanceCounter(&shown);
    if (window == nullptr) {
        std::fprintf(stderr, "%ls showed no window\n", program);
        std::exit(1);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.hProcess, 60'000) != WAIT_OBJECT_0)
        TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return Seconds(start, shown) * 1000.0;
}

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_timer <rounds> <program> <minimal window>\n");
        return 2;
    }
    const int rounds = std::max(1, _wtoi(argv[1]));
    std::vector<double> times[2];
    // A first start of each, not counted, brings the session's own processes up.
    for (int which = 0; which < 2; ++which)
        Measure(argv[2 + which]);
    for (int round = 0; round < rounds; ++round)
        for (int which = 0; which < 2; ++which)
            times[which].push_back(Measure(argv[2 + which]));
    const double program = Median(times[0]), minimal = Median(times[1]);
    std::printf("median of %d starts: program %.1f ms, minimal window %.1f ms, ratio %.2f\n",
                rounds, program, minimal, program / minimal);
    return 0;
}
