#include "platform/end_requests.h"

#include <array>
#include <atomic>
#include <csignal>

// The signals are caught rather than blocked: Qt's own threads would otherwise take a
// signal sent to the process, whose default action ends it at once.
namespace platform {
namespace {

constexpr std::array kEndSignals{SIGTERM, SIGINT, SIGHUP};

// Set by a handler that may run on any of Qt's threads, read on the main one: an atomic,
// which a handler may touch only where it is lock-free.
std::atomic<int> requested = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void Remember(int signal)
{
    requested = signal;
}

} // namespace

struct EndRequestsHeld::Impl {
    std::array<struct sigaction, kEndSignals.size()> previous{};
};

EndRequestsHeld::EndRequestsHeld() : impl_(std::make_unique<Impl>())
{
    struct sigaction remember {};
    remember.sa_handler = Remember;
    remember.sa_flags = SA_RESTART;
    sigfillset(&remember.sa_mask);
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        (void)::sigaction(kEndSignals[i], &remember, &impl_->previous[i]);
}

EndRequestsHeld::~EndRequestsHeld()
{
    for (std::size_t i = 0; i < kEndSignals.size(); ++i)
        (void)::sigaction(kEndSignals[i], &impl_->previous[i], nullptr);
    if (const int signal = requested.exchange(0); signal != 0)
        (void)std::raise(signal);
}

} // namespace platform
