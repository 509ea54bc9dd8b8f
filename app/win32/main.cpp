#include "app/win32/application.h"
#include "forms/win32/form1.h"

#include <windows.h>

// The program takes nothing from its command line or the way it was started.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    TApplication application;
    return application.Execute(Form1);
}
