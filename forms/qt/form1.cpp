#include "forms/qt/form1.h"

#include "documents/catalog.h"
#include "documents/delivery.h"
#include "forms/qt/form_loader.h"

TForm1* Form1 = nullptr;

TForm1::TForm1()
{
    LoadFormDescription(*this);
    EnsureDocumentFolder();
}

// A handler catches nothing: an error goes on to the application's error display.
void TForm1::DeliverDocumentOf(std::string_view button)
{
    DeliverDocument(*DocumentCatalog::FindByButton(button),
                    reinterpret_cast<platform::OwnerWindow>(winId()));
}

void TForm1::Button1Click()
{
    DeliverDocumentOf("Button1");
}
void TForm1::Button2Click()
{
    DeliverDocumentOf("Button2");
}
void TForm1::Button3Click()
{
    DeliverDocumentOf("Button3");
}
void TForm1::Button4Click()
{
    DeliverDocumentOf("Button4");
}
void TForm1::Button5Click()
{
    DeliverDocumentOf("Button5");
}
void TForm1::Button6Click()
{
    DeliverDocumentOf("Button6");
}
void TForm1::Button7Click()
{
    DeliverDocumentOf("Button7");
}
void TForm1::Button8Click()
{
    DeliverDocumentOf("Button8");
}
void TForm1::Button9Click()
{
    DeliverDocumentOf("Button9");
}
void TForm1::Button14Click()
{
    DeliverDocumentOf("Button14");
}
void TForm1::Button21Click()
{
    DeliverDocumentOf("Button21");
}
void TForm1::Button26Click()
{
    DeliverDocumentOf("Button26");
}
void TForm1::Button27Click()
{
    DeliverDocumentOf("Button27");
}
void TForm1::Button28Click()
{
    DeliverDocumentOf("Button28");
}
void TForm1::Button29Click()
{
    DeliverDocumentOf("Button29");
}
void TForm1::Button38Click()
{
    DeliverDocumentOf("Button38");
}
void TForm1::Button39Click()
{
    DeliverDocumentOf("Button39");
}
void TForm1::Button71Click()
{
    DeliverDocumentOf("Button71");
}
