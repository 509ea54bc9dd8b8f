// The form description's reader on any text: it either lays the window out or throws
// its own error; anything else (another exception, undefined behaviour, a leak, a hang)
// is a finding.
#include "forms/form1_layout.h"
#include "forms/placement.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// A handler for every button a description may name, so that the reader gets past
// OnClick to what follows it.
const forms::Handlers& AnyHandlers()
{
    static const forms::Handlers handlers = [] {
        forms::Handlers all;
        for (int button = 0; button < 100; ++button)
            all.emplace("Button" + std::to_string(button) + "Click", [] {});
        return all;
    }();
    return handlers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const forms::FormLayout form = forms::ReadForm1Layout(
            std::string_view(reinterpret_cast<const char*>(data), size), AnyHandlers());
        // Where the window would open on a screen of the usual size, and on one with its
        // work area away from the origin.
        const forms::Bounds frame{form.left, form.top, form.clientWidth, form.clientHeight};
        (void)forms::KeptInside(frame, {0, 0, 1920, 1080});
        (void)forms::KeptInside(frame, {-1920, 200, 1920, 1040});
    } catch (const forms::FormDescriptionError&) {
    }
    return 0;
}
