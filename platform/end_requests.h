#pragma once

#include <memory>

namespace platform {

// While it lives, a request to end the program (a signal to terminate, interrupt or hang
// up) waits; once it goes, a request that came meanwhile takes effect as it would have.
// For the few steps during which a file of the user's stands under a hidden name.
class EndRequestsHeld {
public:
    EndRequestsHeld();
    ~EndRequestsHeld();
    EndRequestsHeld(const EndRequestsHeld&) = delete;
    EndRequestsHeld& operator=(const EndRequestsHeld&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
