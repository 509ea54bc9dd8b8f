#include "forms/placement.h"

#include <gtest/gtest.h>

namespace {

using forms::Bounds;

TEST(KeptInside, MovesAFrameJustEnoughToLieInsideTheWorkArea)
{
    const Bounds laptop{0, 0, 1366, 728}; // a taskbar of 40 below
    const Bounds leftMonitor{-1280, 0, 1280, 984};
    const struct {
        Bounds frame, area, expected;
    } cases[] = {
        {{156, 287, 588, 385}, laptop, {156, 287, 588, 385}},  // fits: stays
        {{234, 431, 879, 568}, laptop, {234, 160, 879, 568}},  // below: up to the taskbar
        {{1000, 100, 588, 385}, laptop, {778, 100, 588, 385}}, // right: in from the edge
        {{-50, -20, 588, 385}, laptop, {0, 0, 588, 385}},      // above and left
        {{-200, 700, 588, 385}, leftMonitor, {-588, 599, 588, 385}},
        {{100, 100, 1400, 800}, laptop, {0, 0, 1400, 800}}, // larger: its corner inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::KeptInside(c.frame, c.area), c.expected)
            << c.frame.left << ',' << c.frame.top << " in " << c.area.left << ',' << c.area.top;
}

} // namespace
