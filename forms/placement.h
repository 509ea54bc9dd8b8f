#pragma once

#include "forms/form1_layout.h"

namespace forms {

// Where a window's frame opens: at its own place when it lies wholly inside the work
// area, otherwise moved just enough to lie inside it. A frame larger than the area
// keeps its top left corner inside.
Bounds KeptInside(const Bounds& frame, const Bounds& workArea);

} // namespace forms
