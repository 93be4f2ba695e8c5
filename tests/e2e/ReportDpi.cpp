// Exits with the system DPI it started at: what a program started now gets, which the probe,
// started earlier, cannot ask for itself (a process reads it once, as it starts).
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return static_cast<int>(GetDpiForSystem()); }
