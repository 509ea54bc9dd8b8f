#include "forms/win32/form1.h"

#include "documents/delivery.h"
#include "forms/form1_handlers.h"
#include "forms/form1_layout.h"

TForm1* Form1 = nullptr;

// The handlers keep only the form's address: it has no window yet.
TForm1::TForm1(forms::Dispatch dispatch)
    : TForm1(forms::Form1Handlers([this] { return Handle(); }), std::move(dispatch))
{
}

TForm1::TForm1(const forms::Handlers& handlers, forms::Dispatch dispatch)
    : TForm(forms::kForm1ClassName,
            forms::ReadForm1Layout(FormDescription(forms::kForm1ResourceName), handlers), handlers,
            std::move(dispatch))
{
    EnsureDocumentFolder();
}
