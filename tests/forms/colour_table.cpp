// A build's table of system colours, compiled with the entries the test gives it: one for
// each colour compiles, one more does not.
#include "forms/form1_layout.h"

constexpr int kTable[] = {TAMBLOR_TABLE_ENTRIES};
static_assert(forms::ForSystemColour(kTable, forms::SystemColour::ButtonFace) == 1);
