#include "Monitors.h"

#include <exception>
#include <string>

namespace {

TRect FromRECT(const RECT& R) { return {R.left, R.top, R.right, R.bottom}; }

// What a listing gathers, and what went wrong on the way. The callbacks are called through the
// system's own frames, which no exception may cross: a failure (no memory for one more monitor)
// ends the listing and is thrown again once the system has returned.
struct TListing {
    std::vector<RECT>* Layout;
    std::vector<TMonitor>* Monitors;
    std::exception_ptr Failure;
};

BOOL CALLBACK AddMonitor(HMONITOR Handle, HDC, LPRECT Bounds, LPARAM Param) noexcept {
    auto& Listing = *reinterpret_cast<TListing*>(Param);
    try {
        Listing.Layout->push_back(*Bounds);
        if (!Listing.Monitors)
            return TRUE;
        MONITORINFOEXA Info{};
        Info.cbSize = sizeof Info;
        if (!GetMonitorInfoA(Handle, &Info))
            return TRUE;
        TMonitor Monitor;
        Monitor.Bounds = FromRECT(Info.rcMonitor);
        Monitor.WorkArea = FromRECT(Info.rcWork);
        Monitor.Primary = (Info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        Monitor.Id = Info.szDevice;
        Listing.Monitors->push_back(std::move(Monitor));
        return TRUE;
    } catch (...) {
        Listing.Failure = std::current_exception();
        return FALSE;
    }
}

void List(TListing& Listing) {
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&Listing));
    if (Listing.Failure)
        std::rethrow_exception(Listing.Failure);
}

// The device interface path of the monitor on the display device Device: it names the monitor on
// its connector. Where the system has none, the device's name stands in.
std::string MonitorInterfacePath(const std::string& Device) {
    DISPLAY_DEVICEA Monitor{};
    Monitor.cb = sizeof Monitor;
    if (EnumDisplayDevicesA(Device.c_str(), 0, &Monitor, EDD_GET_DEVICE_INTERFACE_NAME) && Monitor.DeviceID[0])
        return Monitor.DeviceID;
    return Device;
}

} // namespace

std::vector<RECT> MonitorLayout() {
    std::vector<RECT> Layout;
    TListing Listing{&Layout, nullptr, nullptr};
    List(Listing);
    return Layout;
}

std::vector<TMonitor> ListMonitors(std::vector<RECT>& Layout) {
    Layout.clear();
    std::vector<TMonitor> Monitors;
    TListing Listing{&Layout, &Monitors, nullptr};
    List(Listing);
    if (!MonitorNamesGoByPlace())
        for (TMonitor& Monitor : Monitors)
            Monitor.Id = MonitorInterfacePath(Monitor.Id);
    return Monitors;
}

bool MonitorNamesGoByPlace() {
    static const bool Wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return Wine;
}
