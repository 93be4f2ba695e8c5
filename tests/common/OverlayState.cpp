#include "OverlayState.h"

#include <cstdio>

namespace {

DWORD Style(HWND Wnd) { return static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE)); }
DWORD ExStyle(HWND Wnd) { return static_cast<DWORD>(GetWindowLongA(Wnd, GWL_EXSTYLE)); }

std::string Hex(DWORD Value) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%lx", static_cast<unsigned long>(Value));
    return Text;
}

std::string YesNo(bool Value) { return Value ? "yes" : "no"; }

} // namespace

std::vector<TFact> OverlayEndState(HWND Form, HWND App) {
    const DWORD Frame = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const DWORD Clip = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    COLORREF Key = 0;
    BYTE Alpha = 0;
    DWORD Flags = 0;
    GetLayeredWindowAttributes(Form, &Key, &Alpha, &Flags);
    return {
        {"form is a popup", YesNo(Style(Form) & WS_POPUP), "yes"},
        {"form clips siblings and children", YesNo((Style(Form) & Clip) == Clip), "yes"},
        {"form frame and caption bits", Hex(Style(Form) & Frame), "0x0"},
        // The topmost bit is the z-order's, kept apart from the value written.
        {"form extended style as written", Hex(ExStyle(Form) & ~DWORD{WS_EX_TOPMOST}), "0x80020"},
        {"form is topmost", YesNo(ExStyle(Form) & WS_EX_TOPMOST), "yes"},
        {"form colour key, alpha, flags", Hex(Key) + " " + std::to_string(Alpha) + " " + Hex(Flags), "0xff00ff 5 0x3"},
        {"form owner is the application window", YesNo(GetWindow(Form, GW_OWNER) == App), "yes"},
        // The system adds WS_EX_WINDOWEDGE to a window with a caption; what was written is the tool bit.
        {"application extended style as written", Hex(ExStyle(App) & ~DWORD{WS_EX_WINDOWEDGE}), "0x80"},
        {"application window is not topmost", YesNo(!(ExStyle(App) & WS_EX_TOPMOST)), "yes"},
        {"application window has no owner", YesNo(GetWindow(App, GW_OWNER) == nullptr), "yes"},
    };
}

RECT MonitorArea(HWND Wnd) {
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    GetMonitorInfoA(MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST), &Monitor);
    return Monitor.rcMonitor;
}
