#pragma once

#include "forms/dispatch.h"
#include "forms/form1_start.h"
#include "forms/win32/form.h"

// The main window, built from its form description. Each button runs the handler its
// OnClick names through `dispatch`, which the application that creates the window
// hands in.
class TForm1 : public TForm {
public:
    explicit TForm1(forms::Dispatch dispatch);

private:
    TForm1(const forms::Form1Design& design, forms::Dispatch dispatch);
};

// The one instance, created by the application at start-up.
extern TForm1* Form1;
