#include "forms/qt/form1.h"

#include "documents/delivery.h"
#include "forms/form1_handlers.h"
#include "forms/form1_layout.h"
#include "forms/qt/form_widgets.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(forms::Dispatch dispatch)
{
    const QByteArray description = FormDescription(forms::kForm1ResourceName);
    const forms::Handlers handlers =
        forms::Form1Handlers([this] { return reinterpret_cast<platform::OwnerWindow>(winId()); });
    BuildForm(
        *this,
        forms::ReadForm1Layout(std::string_view(description.data(), description.size()), handlers),
        handlers, dispatch);
    EnsureDocumentFolder();
}
