#include "forms/win32/form1.h"

#include "documents/catalog.h"
#include "documents/delivery.h"

TForm1* Form1 = nullptr;

// Every button of the form, each with its handler named after it.
#define TFORM1_BUTTONS(X)                                                                          \
    X(Button1)                                                                                     \
    X(Button2)                                                                                     \
    X(Button3)                                                                                     \
    X(Button4)                                                                                     \
    X(Button5)                                                                                     \
    X(Button6)                                                                                     \
    X(Button7)                                                                                     \
    X(Button8)                                                                                     \
    X(Button9)                                                                                     \
    X(Button14)                                                                                    \
    X(Button21)                                                                                    \
    X(Button26)                                                                                    \
    X(Button27)                                                                                    \
    X(Button28)                                                                                    \
    X(Button29)                                                                                    \
    X(Button38)                                                                                    \
    X(Button39)                                                                                    \
    X(Button71)

TForm1::TForm1() : TForm("TForm1", PublishedHandlers(*this))
{
    EnsureDocumentFolder();
}

// C++ has no published methods to look up by name, so the form lists them itself. The
// form is not built yet: the handlers only keep its address.
TForm::Handlers TForm1::PublishedHandlers(TForm1& form)
{
#define TFORM1_HANDLER(button) {#button "Click", [&form] { form.button##Click(); }},
    return {TFORM1_BUTTONS(TFORM1_HANDLER)};
#undef TFORM1_HANDLER
}

// A handler catches nothing: an error goes on to the application's error display.
void TForm1::DeliverDocumentOf(std::string_view button)
{
    DeliverDocument(*DocumentCatalog::FindByButton(button), Handle());
}

#define TFORM1_DELIVERS(button)                                                                    \
    void TForm1::button##Click()                                                                   \
    {                                                                                              \
        DeliverDocumentOf(#button);                                                                \
    }
TFORM1_BUTTONS(TFORM1_DELIVERS)
#undef TFORM1_DELIVERS
