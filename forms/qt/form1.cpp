#include "forms/qt/form1.h"

#include "documents/delivery.h"
#include "forms/form1_start.h"
#include "forms/qt/form_widgets.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(const forms::Dispatch& dispatch)
{
    // The window's id is the handle the shell is given, as a pointer-sized opaque value.
    const forms::Form1Design design = forms::DesignForm1([this] {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        return reinterpret_cast<platform::OwnerWindow>(winId());
    });
    BuildForm(*this, design.layout, design.handlers, dispatch);
    EnsureDocumentFolder();
}
