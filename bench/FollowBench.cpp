// From a change of the display to the overlay covering its monitor again: the primary monitor's
// mode switched back and forth on the display that can change, against two baselines measured in
// the same run. The time the system takes to report each change, which no program can beat; and
// the time Wine itself takes to resize a bare layered colour-keyed popup of the overlay's size to
// the new monitor, which is the least a re-fit can cost once it starts (under Wine 10 the window's
// whole new surface goes to the X server inside that one SetWindowPos).
// The popup is also a shown top-level window like the overlay's: the WM_DISPLAYCHANGE messages it
// gets tell whether a window can be told of these changes at all under this Wine.
#include "Bench.h"
#include "DisplayLayout.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Runs = 10;         // an even count: the last run sets the starting mode back
constexpr DWORD PaintedMs = 200; // ample for the overlay to paint once, and for the X server to show it

bool Covers(HWND Form, const RECT& Monitor) {
    RECT Window{};
    return GetWindowRect(Form, &Window) && EqualRect(&Window, &Monitor) && IsWindowVisible(Form);
}

// Polls Done every millisecond; false once Limit milliseconds have passed.
template <class TDone>
bool Within(double Limit, TDone Done) {
    const double Start = NowMilliseconds();
    while (!Done())
        if (NowMilliseconds() - Start > Limit)
            return false;
        else
            Sleep(1);
    return true;
}

// The bare popup, on a thread of its own that waits for messages as the overlay's GUI thread does,
// so that a message sent to every top-level window reaches it whenever it comes.
class TPopup {
public:
    explicit TPopup(const RECT& Monitor) : FMonitor(Monitor) {
        FReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        FThread = std::thread([this] { Run(); });
        WaitForSingleObject(FReady, 10000);
    }
    ~TPopup() {
        if (FWnd)
            PostMessageA(FWnd, WM_CLOSE, 0, 0);
        FThread.join();
        CloseHandle(FReady);
    }
    bool Shown() const { return FWnd && IsWindowVisible(FWnd); }

    struct TResize {
        double Call = 0; // the milliseconds SetWindowPos took
        double Seen = 0; // when into that call its rectangle changed for another thread, or -1
    };
    // Resizes the popup to Monitor on its own thread, watching from this one when its rectangle
    // changes: that is when the overlay is seen to fit, and Wine records it part way through the
    // call. The popup has painted its new surface by the time this returns, so that the next
    // change finds it idle.
    TResize Resize(const RECT& Monitor) {
        FTo = Monitor;
        FStarted = 0;
        FDone = false;
        PostMessageA(FWnd, ResizeMessage, 0, 0);
        TResize Result{0, -1};
        while (!FDone) {
            RECT Now{};
            if (Result.Seen < 0 && FStarted > 0 && GetWindowRect(FWnd, &Now) && EqualRect(&Now, &Monitor))
                Result.Seen = NowMilliseconds() - FStarted;
            Sleep(1);
        }
        Result.Call = FCall;
        if (Result.Seen < 0 || Result.Seen > Result.Call)
            Result.Seen = Result.Call; // seen only after the call, the watch having been put off
        return Result;
    }

    // When each WM_DISPLAYCHANGE came, on NowMilliseconds' clock. A message sent to the popup
    // before this call is counted: its thread answers this one only after those.
    std::vector<double> DisplayChanges() {
        DWORD_PTR Result = 0;
        if (FWnd)
            SendMessageTimeoutA(FWnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &Result);
        const std::lock_guard<std::mutex> Hold(FLock);
        return FDisplayChanges;
    }

private:
    static constexpr UINT ResizeMessage = WM_APP + 1;
    static constexpr COLORREF Key = 0x00FF00FF; // fuchsia, as the overlay's key
    static constexpr BYTE Alpha = 5;

    RECT FMonitor;
    HANDLE FReady = nullptr;
    HWND FWnd = nullptr;
    std::mutex FLock;
    RECT FTo{};
    std::atomic<double> FStarted{0}, FCall{0};
    std::atomic<bool> FDone{false};
    std::vector<double> FDisplayChanges;
    std::thread FThread;

    void Run() {
        WNDCLASSA Class{};
        Class.lpfnWndProc = WndProc;
        Class.hInstance = GetModuleHandleA(nullptr);
        Class.lpszClassName = "FollowBenchPopup";
        RegisterClassA(&Class);
        const HWND Wnd =
            CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, Class.lpszClassName,
                            "", WS_POPUP, FMonitor.left, FMonitor.top, FMonitor.right - FMonitor.left,
                            FMonitor.bottom - FMonitor.top, nullptr, nullptr, Class.hInstance, this);
        if (Wnd) {
            SetLayeredWindowAttributes(Wnd, Key, Alpha, LWA_COLORKEY | LWA_ALPHA);
            ShowWindow(Wnd, SW_SHOWNOACTIVATE);
            UpdateWindow(Wnd);
            FWnd = Wnd;
        }
        SetEvent(FReady);
        MSG Msg;
        while (Wnd && GetMessageA(&Msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&Msg);
    }

    // Rows of black on the key, so that the surface Wine keeps and pushes is a real one.
    static void Paint(HWND Wnd) {
        PAINTSTRUCT Paint;
        const HDC Dc = BeginPaint(Wnd, &Paint);
        const HBRUSH Fuchsia = CreateSolidBrush(Key);
        FillRect(Dc, &Paint.rcPaint, Fuchsia);
        DeleteObject(Fuchsia);
        for (LONG Row = Paint.rcPaint.top | 1; Row < Paint.rcPaint.bottom; Row += 2)
            PatBlt(Dc, Paint.rcPaint.left, Row, Paint.rcPaint.right - Paint.rcPaint.left, 1, BLACKNESS);
        EndPaint(Wnd, &Paint);
    }

    static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        if (Msg == WM_NCCREATE)
            SetWindowLongPtrA(Wnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(LParam)->lpCreateParams));
        auto* Self = reinterpret_cast<TPopup*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA));
        switch (Msg) {
        case WM_PAINT:
            Paint(Wnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_DISPLAYCHANGE: {
            const std::lock_guard<std::mutex> Hold(Self->FLock);
            Self->FDisplayChanges.push_back(NowMilliseconds());
            return 0;
        }
        case ResizeMessage: {
            const RECT To = Self->FTo;
            const double Start = NowMilliseconds();
            Self->FStarted = Start;
            SetWindowPos(Wnd, nullptr, To.left, To.top, To.right - To.left, To.bottom - To.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            Self->FCall = NowMilliseconds() - Start;
            UpdateWindow(Wnd);
            Self->FDone = true;
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(Wnd, Msg, WParam, LParam);
        }
    }
};

} // namespace

int main() {
    const std::string Why = WhyNoChangeableDisplay();
    if (!Why.empty()) {
        std::printf("skipped: %s\n", Why.c_str());
        return 0;
    }
    const std::string Exe = ExeFolder() + "RowVeil.exe";
    std::string CommandLine = "\"" + Exe + "\"";
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Overlay{};
    if (!CreateProcessA(Exe.c_str(), &CommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                        &Overlay)) {
        std::printf("could not start %s\n", Exe.c_str());
        return 1;
    }
    HWND Form = nullptr;
    const RECT Start = PrimaryMonitor();
    if (!Within(30000, [&] { return (Form = FindWindowA("TMainForm", nullptr)) && Covers(Form, Start); }))
        std::printf("the overlay did not come up on the primary monitor\n");
    TPopup Popup(Start);
    if (!Popup.Shown())
        std::printf("the bare popup did not come up\n");

    std::vector<double> Changes, Reported, Fitted, FromChange, Resized, ResizeSeen;
    int Missed = 0;
    for (int Run = 0; Form && Run < Runs; ++Run) {
        const bool Back = Run % 2 == 1;
        const RECT Mode = Back ? Start : RECT{0, 0, 1600, 900};
        if (!SetLayout("primary", Back ? "1920x1080" : "1600x900")) {
            std::printf("the layout script failed\n");
            break;
        }
        const double Changed = NowMilliseconds();
        Changes.push_back(Changed);
        if (!Within(10000, [&] {
                const RECT Now = PrimaryMonitor();
                return EqualRect(&Now, &Mode);
            })) {
            std::printf("the system never reported the change\n");
            break;
        }
        const double Seen = NowMilliseconds();
        Reported.push_back(Seen - Changed);
        if (Within(10000, [&] { return Covers(Form, Mode); })) {
            Fitted.push_back(NowMilliseconds() - Seen);
            FromChange.push_back(NowMilliseconds() - Changed);
        } else
            ++Missed;
        // Once the overlay has painted its new surface too, which it does after it fits, so that
        // the two never share the X server's time; then the popup's figure is Wine's alone.
        Sleep(PaintedMs);
        if (Popup.Shown()) {
            const TPopup::TResize Resize = Popup.Resize(Mode);
            Resized.push_back(Resize.Call);
            ResizeSeen.push_back(Resize.Seen);
        }
    }
    const std::vector<double> Told = Popup.DisplayChanges();
    SetLayout("right");
    TerminateProcess(Overlay.hProcess, 0);
    WaitForSingleObject(Overlay.hProcess, 10000);
    CloseHandle(Overlay.hThread);
    CloseHandle(Overlay.hProcess);

    if (Reported.empty())
        return 1;
    std::printf("the system reports a mode change: median %.0f ms after the server made it (%zu changes)\n",
                Median(Reported), Reported.size());
    if (!Fitted.empty())
        std::printf("the overlay covers its monitor again: median %.0f ms, at most %.0f ms after the system reported "
                    "it\n",
                    Median(Fitted), *std::max_element(Fitted.begin(), Fitted.end()));
    if (!Resized.empty())
        std::printf("a bare layered colour-keyed popup of its size: SetWindowPos resizes it to the new monitor in a "
                    "median %.0f ms, at most %.0f ms; its rectangle changes for another thread a median %.0f ms into "
                    "the call\n",
                    Median(Resized), *std::max_element(Resized.begin(), Resized.end()), Median(ResizeSeen));
    if (!Fitted.empty() && !Resized.empty())
        std::printf("overlay's median re-fit minus the popup's median resize: %.0f ms (target: at most 50 ms, one "
                    "tick)\n",
                    Median(Fitted) - Median(Resized));
    if (!FromChange.empty())
        std::printf("from the server's change to covering again: median %.0f ms, at most %.0f ms\n", Median(FromChange),
                    *std::max_element(FromChange.begin(), FromChange.end()));
    if (Missed)
        std::printf("the overlay never fitted within 10 s after %d of the changes\n", Missed);
    // The first message after each change, before the next: how long after the server's change it
    // came, where it came at all.
    std::vector<double> After;
    for (size_t I = 0; I < Changes.size(); ++I) {
        const double Next = I + 1 < Changes.size() ? Changes[I + 1] : Changes[I] + 1e9;
        const auto First = std::find_if(Told.begin(), Told.end(), [&](double At) { return At >= Changes[I]; });
        if (First != Told.end() && *First < Next)
            After.push_back(*First - Changes[I]);
    }
    std::printf("the popup got %zu WM_DISPLAYCHANGE for %zu changes", Told.size(), Changes.size());
    if (!After.empty())
        std::printf(" (%zu of the changes told, the first message a median %.0f ms after the server's change)",
                    After.size(), Median(After));
    std::printf("\n");
    return 0;
}
