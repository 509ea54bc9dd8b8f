// Starts the program and its yardsticks in turns, in one run, each round one further
// along the list (the first of one round is the last of the next), so that none always
// starts first or after the same other: the time from exec to the window painted, the
// first moment its pixels on the X server are those it settles on. The pixels are looked
// at when the window is mapped and again each time the server reports that something
// was drawn into it (XDamage), never in a busy poll that would keep the server from
// the program's own requests. Prints each one's minimum, median and maximum, and the program's
// ratio to each yardstick as the median of the ratios of the starts of one round. A first start of
// each, not counted, takes the pixels it settles on and its resident memory once idle,
// and checks that the first yardstick, the program's window written by hand, shows the
// program's pixels. Then the executable's size beside the files it carries.
//
// Usage: startup_benchmark <program> <same window> <yardstick>... -- <carried file>...

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 60;
constexpr auto kSettle = std::chrono::seconds(1);
constexpr auto kPatience = std::chrono::seconds(30);

using Clock = std::chrono::steady_clock;
using Pixels = std::vector<std::uint8_t>;

[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_))
            Fail("no X display");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || !damage->present)
            Fail("the X server has no DAMAGE extension");
        damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        // A client says which version it speaks before it uses the extension.
        std::free(xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
    }
    ~Display() { xcb_disconnect(connection_); }

    xcb_connection_t* Connection() const { return connection_; }

    // The next top-level window mapped; 0 when none is within the patience.
    xcb_window_t WaitForMap()
    {
        xcb_window_t mapped = 0;
        WaitFor([&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_MAP_NOTIFY)
                return false;
            mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
            return true;
        });
        return mapped;
    }

    // Until the server reports something drawn into the damage's drawable since the last
    // report, which it then clears; false when nothing is within the patience.
    bool WaitForDamage(xcb_damage_damage_t damage)
    {
        const bool drawn = WaitFor([&](const xcb_generic_event_t& event) {
            return event.response_type == damageNotify_ &&
                   reinterpret_cast<const xcb_damage_notify_event_t&>(event).damage == damage;
        });
        // Whatever is drawn from here on is reported anew.
        xcb_damage_subtract(connection_, damage, XCB_NONE, XCB_NONE);
        return drawn;
    }

    // The window's pixels as the server holds them; empty once it is gone.
    Pixels Image(xcb_window_t window)
    {
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr),
            std::free);
        if (!geometry)
            return {};
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(connection_,
                                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              geometry->width, geometry->height, ~0u),
                                nullptr),
            std::free);
        if (!image)
            return {};
        const std::uint8_t* data = xcb_get_image_data(image.get());
        return Pixels(data, data + xcb_get_image_data_length(image.get()));
    }

private:
    // Takes events until one is what the caller waits for; false when the patience ends.
    template <typename Wanted> bool WaitFor(const Wanted& wanted)
    {
        xcb_flush(connection_);
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event,
                                                                                       std::free);
                if (wanted(*event))
                    return true;
            }
            if (::poll(&descriptor, 1, int(kPatience / std::chrono::milliseconds(1))) <= 0)
                return false;
        }
    }

    xcb_connection_t* connection_;
    std::uint8_t damageNotify_ = 0;
};

// The server's record of what is drawn into a window, from its making on.
class Damage {
public:
    Damage(Display& display, xcb_window_t window)
        : connection_(display.Connection()), damage_(xcb_generate_id(connection_))
    {
        xcb_damage_create(connection_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }
    // A window already gone took its damage with it; the server's error is passed over.
    ~Damage() { xcb_damage_destroy(connection_, damage_); }
    Damage(const Damage&) = delete;
    Damage& operator=(const Damage&) = delete;

    xcb_damage_damage_t Id() const { return damage_; }

private:
    xcb_connection_t* connection_;
    xcb_damage_damage_t damage_;
};

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return -1;
}

class Started {
public:
    explicit Started(const std::string& program) : pid_(::fork())
    {
        if (pid_ == 0) {
            ::execl(program.c_str(), program.c_str(), nullptr);
            ::_exit(127);
        }
    }
    ~Started()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t Pid() const { return pid_; }

private:
    pid_t pid_;
};

xcb_window_t WindowOf(Display& display, const std::string& program)
{
    const xcb_window_t window = display.WaitForMap();
    if (window == 0)
        Fail(program + " showed no window");
    return window;
}

// What the program's window settles on, and its resident memory by then.
struct Settled {
    Pixels pixels;
    long residentKiB;
};

Settled Settle(Display& display, const std::string& program)
{
    const Started started(program);
    const xcb_window_t window = WindowOf(display, program);
    std::this_thread::sleep_for(kSettle);
    return {display.Image(window), ResidentKiB(started.Pid())};
}

// Milliseconds from exec to the first look at the window that finds it settled.
double Measure(Display& display, const std::string& program, const Pixels& settled)
{
    const auto start = Clock::now();
    const Started started(program);
    const xcb_window_t window = WindowOf(display, program);
    // Made before the first look, so that a paint after that look is reported.
    const Damage damage(display, window);
    while (display.Image(window) != settled)
        if (!display.WaitForDamage(damage.Id()) || Clock::now() - start > kPatience)
            Fail(program + " never showed the window it settles on");
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    const auto separator = std::find(argv + 1, argv + argc, std::string("--"));
    const std::vector<std::string> programs(argv + 1, separator);
    if (programs.size() < 2) {
        std::fprintf(stderr,
                     "usage: %s <program> <same window> <yardstick>... -- <carried file>...\n",
                     argv[0]);
        return 2;
    }
    Display display;
    std::vector<Settled> settled;
    for (const std::string& program : programs)
        settled.push_back(Settle(display, program));
    if (settled[0].pixels.empty() || settled[0].pixels != settled[1].pixels)
        Fail(programs[1] + " does not show the program's window");
    std::printf("%s shows the program's window, all %zu bytes of its pixels\n", programs[1].c_str(),
                settled[0].pixels.size());

    std::vector<std::vector<double>> times(programs.size(), std::vector<double>(kRounds));
    for (std::size_t round = 0; round < std::size_t(kRounds); ++round)
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            const std::size_t which = (round + turn) % programs.size();
            times[which][round] = Measure(display, programs[which], settled[which].pixels);
        }

    std::printf("%d rounds, exec to window painted, ms: min median max; resident at idle\n",
                kRounds);
    for (std::size_t which = 0; which < programs.size(); ++which) {
        const auto [least, most] = std::ranges::minmax(times[which]);
        std::printf("  %-20s %7.1f %7.1f %7.1f %8ld KiB",
                    std::filesystem::path(programs[which]).filename().c_str(), least,
                    Median(times[which]), most, settled[which].residentKiB);
        if (which > 0) {
            std::vector<double> ratios;
            for (std::size_t round = 0; round < std::size_t(kRounds); ++round)
                ratios.push_back(times[0][round] / times[which][round]);
            std::printf("   program / this: %.3f", Median(ratios));
        }
        std::printf("\n");
    }

    std::uintmax_t carried = 0;
    for (char** file = separator + (separator != argv + argc); file < argv + argc; ++file)
        carried += std::filesystem::file_size(*file);
    const auto executable = std::filesystem::file_size(programs[0]);
    std::printf("executable %ju bytes, carried files %ju bytes, overhead %.2f MiB\n", executable,
                carried, double(executable - carried) / (1024.0 * 1024.0));
    return 0;
}
