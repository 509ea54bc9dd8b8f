#include "app/qt/application.h"
#include "forms/qt/form1.h"

// The program takes nothing from its command line or environment; Qt reads its own
// arguments.
int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    return application.Execute(Form1);
}
