#include <QApplication>
#include <QPushButton>

// The yardstick: the least a Qt Widgets program with one window and one button costs.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QPushButton button(QStringLiteral("Button1"));
    button.show();
    return application.exec();
}
