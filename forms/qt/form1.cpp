#include "forms/qt/form1.h"

#include "documents/delivery.h"
#include "forms/form1_start.h"
#include "forms/qt/form_widgets.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(forms::Dispatch dispatch)
{
    const forms::Form1Design design =
        forms::DesignForm1([this] { return reinterpret_cast<platform::OwnerWindow>(winId()); });
    BuildForm(*this, design.layout, design.handlers, dispatch);
    EnsureDocumentFolder();
}
