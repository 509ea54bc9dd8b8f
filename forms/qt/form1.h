#pragma once

#include <QWidget>

#include <string_view>

// The main window. Its layout comes from its form description; the slots are the
// buttons' click handlers, which the description binds by name.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    TForm1();

public slots:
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
    void DeliverDocumentOf(std::string_view button);
};

// The one instance, created by the application at start-up.
extern TForm1* Form1;
