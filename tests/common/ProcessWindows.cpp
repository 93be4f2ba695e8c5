#include "ProcessWindows.h"

#include <string>

namespace {

struct TFind {
    DWORD ProcessId;
    const char* ClassName;
    std::vector<HWND> Found;
};

BOOL CALLBACK Collect(HWND Wnd, LPARAM Param) {
    auto* Find = reinterpret_cast<TFind*>(Param);
    DWORD Owner = 0;
    GetWindowThreadProcessId(Wnd, &Owner);
    char Class[64] = "";
    GetClassNameA(Wnd, Class, sizeof Class);
    if (Owner == Find->ProcessId && std::string(Class) == Find->ClassName)
        Find->Found.push_back(Wnd);
    return TRUE;
}

} // namespace

std::vector<HWND> ProcessWindows(DWORD ProcessId, const char* ClassName) {
    TFind Find{ProcessId, ClassName, {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&Find));
    return Find.Found;
}
