// The process entry: hands the program's module instance to WinMain.
#include "app/demo_app.h"

int main()
{
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
