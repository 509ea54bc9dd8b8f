#include "forms/placement.h"

#include <algorithm>

namespace forms {

namespace {

// Neither toolkit offers it: Qt's QRect and Win32's RECT only move by an offset.
int KeptInside(int start, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

} // namespace

Bounds KeptInside(const Bounds& frame, const Bounds& workArea)
{
    return {KeptInside(frame.left, frame.width, workArea.left, workArea.width),
            KeptInside(frame.top, frame.height, workArea.top, workArea.height), frame.width,
            frame.height};
}

} // namespace forms
