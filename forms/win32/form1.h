#pragma once

#include "forms/win32/form.h"

#include <string_view>

// The main window. Its layout comes from its form description, which binds each
// button to the handler named after it.
class TForm1 : public TForm {
public:
    TForm1();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button14Click();
    void Button21Click();
    void Button26Click();
    void Button27Click();
    void Button28Click();
    void Button29Click();
    void Button38Click();
    void Button39Click();
    void Button71Click();

private:
    static Handlers PublishedHandlers(TForm1& form);
    void DeliverDocumentOf(std::string_view button);
};

// The one instance, created by the application at start-up.
extern TForm1* Form1;
