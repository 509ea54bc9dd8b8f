// Starts the program and each yardstick in turns, in one Wine session, each round one
// further along the list (the first of one round is the last of the next), so that
// none always starts first or after the same other: the time from CreateProcess to the first window
// shown and painted (the process waiting for input, which it is only once every paint
// is done). Prints each one's minimum, median and maximum, and the program's ratio to
// each yardstick as the median of the ratios of the starts of one round. The yardsticks
// before "--" are the program's window written by hand: a first start of each, not
// counted, checks that its window shows the program's pixels.
//
// Usage: startup_timer <rounds> <program> <same window>... [-- <yardstick>...]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ranges>
#include <string>
#include <string_view>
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

// What the window's client area shows on the screen, row by row.
std::vector<COLORREF> ClientPixels(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    BITMAPINFO format{};
    format.bmiHeader = {
        sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC screen = GetDC(nullptr);
    const HDC canvas = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(canvas, bitmap);
    BitBlt(canvas, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const COLORREF*>(bits);
    std::vector<COLORREF> pixels(first, first + std::size_t(client.right) * client.bottom);
    SelectObject(canvas, previous);
    DeleteDC(canvas);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    return pixels;
}

using Look = std::function<void(HWND)>;

// Milliseconds to the window shown and idle; `look` then sees it before it is closed.
double Measure(const wchar_t* program, const Look& look = {})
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
    if (look)
        look(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.hProcess, 60'000) != WAIT_OBJECT_0)
        TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return Seconds(start, shown) * 1000.0;
}

const wchar_t* FileName(const wchar_t* path)
{
    const wchar_t* name = path;
    for (const wchar_t* at = path; *at != L'\0'; ++at)
        if (*at == L'\\' || *at == L'/')
            name = at + 1;
    return name;
}

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// The two windows' client areas, pixel for pixel; the benchmark stops where they differ.
void CheckSamePixels(const wchar_t* program, const wchar_t* sameWindow)
{
    std::vector<COLORREF> shown[2];
    const wchar_t* programs[] = {program, sameWindow};
    for (int which = 0; which < 2; ++which)
        Measure(programs[which], [&](HWND window) {
            Sleep(500); // for the display to have what the process painted
            shown[which] = ClientPixels(window);
        });
    const auto differing = std::ranges::count_if(
        std::views::iota(std::size_t(0), std::min(shown[0].size(), shown[1].size())),
        [&](std::size_t at) { return shown[0][at] != shown[1][at]; });
    // A screen that cannot be read would give two blank pictures.
    if (std::ranges::count(shown[0], shown[0].front()) == std::ssize(shown[0])) {
        std::fprintf(stderr, "the screen shows nothing of %ls\n", FileName(program));
        std::exit(1);
    }
    if (shown[0].size() != shown[1].size() || differing != 0) {
        std::fprintf(stderr, "%ls does not show the program's window: %zu of %zu pixels differ\n",
                     FileName(sameWindow), std::size_t(differing), shown[0].size());
        std::exit(1);
    }
    std::printf("%ls shows the program's window, all %zu pixels\n", FileName(sameWindow),
                shown[0].size());
}

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    std::vector<const wchar_t*> programs(argv + std::min(argc, 2), argv + argc);
    const auto separator = std::ranges::find(programs, std::wstring_view(L"--"));
    const std::size_t sameWindows = std::size_t(separator - programs.begin()) - 1;
    if (argc < 4 || separator == programs.begin() || sameWindows == 0) {
        std::fprintf(stderr, "usage: startup_timer <rounds> <program> <same window>... "
                             "[-- <yardstick>...]\n");
        return 2;
    }
    programs.erase(separator, separator + (separator != programs.end()));
    const int rounds = std::max(1, _wtoi(argv[1]));
    // The first starts, not counted, also bring the session's own processes up.
    for (std::size_t same = 1; same <= sameWindows; ++same)
        CheckSamePixels(programs[0], programs[same]);
    for (const wchar_t* program : programs)
        Measure(program);
    std::vector<std::vector<double>> times(programs.size(), std::vector<double>(rounds));
    for (int round = 0; round < rounds; ++round)
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            const std::size_t which = (std::size_t(round) + turn) % programs.size();
            times[which][std::size_t(round)] = Measure(programs[which]);
        }

    std::printf("%d rounds, exec to window painted, ms: min median max\n", rounds);
    for (std::size_t which = 0; which < programs.size(); ++which) {
        const auto [least, most] = std::ranges::minmax(times[which]);
        std::printf("  %-36ls %7.1f %7.1f %7.1f", FileName(programs[which]), least,
                    Median(times[which]), most);
        if (which > 0) {
            std::vector<double> ratios;
            for (int round = 0; round < rounds; ++round)
                ratios.push_back(times[0][std::size_t(round)] / times[which][std::size_t(round)]);
            std::printf("   program / this: %.3f", Median(ratios));
        }
        std::printf("\n");
    }
    return 0;
}
