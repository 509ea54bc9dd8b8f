// Starts the program and the minimal Qt window in turns, in one run: the time from
// exec to the window's map on the X server, and the resident memory once it is up and
// idle. Then the executable's size beside the files it carries.
//
// Usage: startup_benchmark <program> <minimal window> <carried file>...

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 15;
constexpr auto kSettle = std::chrono::seconds(1);

struct Sample {
    double milliseconds;
    long residentKiB;
};

class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_)) {
            std::fprintf(stderr, "no X display\n");
            std::exit(1);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~Display() { xcb_disconnect(connection_); }

    // Waits for a top-level window to be mapped; false when none is within a minute.
    bool WaitForMap()
    {
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped)
                    return true;
            }
            if (::poll(&descriptor, 1, 60000) <= 0)
                return false;
        }
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_;
};

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

Sample Measure(Display& display, const std::string& program)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), nullptr);
        ::_exit(127);
    }
    if (!display.WaitForMap()) {
        std::fprintf(stderr, "%s showed no window\n", program.c_str());
        std::exit(1);
    }
    const auto shown = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kSettle);
    const long resident = ResidentKiB(pid);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return {std::chrono::duration<double, std::milli>(shown - start).count(), resident};
}

template <typename T> T Median(std::vector<T> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program> <minimal window> <carried file>...\n", argv[0]);
        return 2;
    }
    const std::string programs[] = {argv[1], argv[2]};
    std::vector<double> times[2];
    std::vector<long> memory[2];
    Display display;
    for (int round = 0; round < kRounds; ++round)
        for (int which = 0; which < 2; ++which) {
            const Sample sample = Measure(display, programs[which]);
            times[which].push_back(sample.milliseconds);
            memory[which].push_back(sample.residentKiB);
        }

    const double time[] = {Median(times[0]), Median(times[1])};
    const long rss[] = {Median(memory[0]), Median(memory[1])};
    std::printf("median of %d starts      %12s %16s %8s\n", kRounds, "program", "minimal window",
                "ratio");
    std::printf("exec to window shown   %10.1f ms %13.1f ms %8.2f\n", time[0], time[1],
                time[0] / time[1]);
    std::printf("resident at idle       %10ld KiB %12ld KiB %8.2f\n", rss[0], rss[1],
                double(rss[0]) / double(rss[1]));

    std::uintmax_t carried = 0;
    for (int i = 3; i < argc; ++i)
        carried += std::filesystem::file_size(argv[i]);
    const auto executable = std::filesystem::file_size(programs[0]);
    std::printf("executable %ju bytes, carried files %ju bytes, overhead %.2f MiB\n", executable,
                carried, double(executable - carried) / (1024.0 * 1024.0));
    return 0;
}
