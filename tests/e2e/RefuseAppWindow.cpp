// A CBT hook that a test installs for every process on the desktop: the application window of a
// program named RowVeilWithoutWindows.exe is refused, the last error set to "not enough memory",
// while every other window, its error box included, is made as usual.
#include <windows.h>

#include <cstring>

extern "C" __declspec(dllexport) LRESULT CALLBACK RefuseAppWindow(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HCBT_CREATEWND) {
        const char* Class = reinterpret_cast<CBT_CREATEWNDA*>(LParam)->lpcs->lpszClass;
        char Exe[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, Exe, MAX_PATH);
        const char* Name = std::strrchr(Exe, '\\');
        if (!IS_INTRESOURCE(Class) && lstrcmpiA(Class, "TApplication") == 0 && Name &&
            lstrcmpiA(Name + 1, "RowVeilWithoutWindows.exe") == 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 1;
        }
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}
