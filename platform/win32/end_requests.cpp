#include "platform/end_requests.h"

// Nothing to hold: Windows asks a window program to end by messages (WM_QUERYENDSESSION,
// WM_CLOSE) that its one thread reads only once the click that delivers has returned.
namespace platform {

struct EndRequestsHeld::Impl {};

EndRequestsHeld::EndRequestsHeld() = default;
EndRequestsHeld::~EndRequestsHeld() = default;

} // namespace platform
