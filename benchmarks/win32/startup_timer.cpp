// Starts the program and each yardstick in turns, in one Wine session: the time from
// CreateProcess to the first window shown and painted (the process waiting for input),
// as the median over the rounds, and the program's ratio to each yardstick.
//
// Usage: startup_timer <rounds> <program> <yardstick>...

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
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_timer <rounds> <program> <yardstick>...\n");
        return 2;
    }
    const int rounds = std::max(1, _wtoi(argv[1]));
    const std::vector<const wchar_t*> programs(argv + 2, argv + argc);
    std::vector<std::vector<double>> times(programs.size());
    // A first start of each, not counted, brings the session's own processes up.
    for (const wchar_t* program : programs)
        Measure(program);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t which = 0; which < programs.size(); ++which)
            times[which].push_back(Measure(programs[which]));
    const double program = Median(times[0]);
    std::printf("median of %d starts: %ls %.1f ms\n", rounds, programs[0], program);
    for (std::size_t which = 1; which < programs.size(); ++which) {
        const double yardstick = Median(times[which]);
        std::printf("  %ls %.1f ms, ratio %.2f\n", programs[which], yardstick, program / yardstick);
    }
    return 0;
}
