// quillet.exe: the window of the Windows build.
#include <windows.h>

#include "app/win32/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) { return quillet::win32::RunQuillet(instance, show); }
