#include "forms/win32/form1.h"

#include "documents/delivery.h"

TForm1* Form1 = nullptr;

// The handlers keep only the form's address: it has no window yet.
TForm1::TForm1(forms::Dispatch dispatch)
    : TForm1(forms::DesignForm1([this] { return Handle(); }), std::move(dispatch))
{
}

TForm1::TForm1(const forms::Form1Design& design, forms::Dispatch dispatch)
    : TForm(forms::kForm1ClassName, design.layout, design.handlers, std::move(dispatch))
{
    EnsureDocumentFolder();
}
