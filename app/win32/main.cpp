#include "app/win32/application.h"
#include "forms/win32/form1.h"

#include <windows.h>

// The program takes nothing from its command line; the window opens as it was asked to
// be shown, minimised from a shortcut that says so for instance.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand)
{
    TApplication application(showCommand);
    return application.Execute(Form1);
}
