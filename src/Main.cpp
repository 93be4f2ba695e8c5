#include "Main.h"

#include "LinePattern.h"
#include "SystemLibrary.h"

#include <dwmapi.h>

#include <type_traits>

// The query is reached through a cast from GetProcAddress, so nothing else checks its calling
// convention. On 32-bit Windows a type without WINAPI would unbalance the stack at every call;
// this check fails the 32-bit build instead.
static_assert(std::is_same<TDwmIsCompositionEnabled, decltype(&::DwmIsCompositionEnabled)>::value,
              "the query must be typed as DWMAPI.DLL declares it, WINAPI included");

TMainForm* MainForm = nullptr;
TDwmIsCompositionEnabled DwmIsCompositionEnabledProc = nullptr;
BOOL CompositionEnabled = FALSE;
TBitmap* PatternBitmap = nullptr;

namespace {

// Asks the window manager and reads the answer it left in CompositionEnabled; its HRESULT says
// nothing the answer does not. Without a query, composition counts as off: the overlay hides.
bool CompositionIsOn() {
    if (DwmIsCompositionEnabledProc)
        DwmIsCompositionEnabledProc(&CompositionEnabled);
    return CompositionEnabled != 0;
}

} // namespace

TDwmIsCompositionEnabled BindCompositionQuery(const char* LibraryName) {
    // Loaded for good: the query is called until the process ends. The system folder's copy
    // only: a DWMAPI.DLL planted beside the exe or in the current folder must never be loaded.
    HMODULE Library = LoadSystemLibrary(LibraryName);
    if (!Library)
        return nullptr;
    return reinterpret_cast<TDwmIsCompositionEnabled>(
        reinterpret_cast<void (*)()>(GetProcAddress(Library, "DwmIsCompositionEnabled")));
}

TPublishedTable TMainForm::Published() const {
    return {{PublishMethod("FormCreate", &TMainForm::FormCreate), PublishMethod("FormPaint", &TMainForm::FormPaint),
             PublishMethod("TimerTimer", &TMainForm::TimerTimer)},
            {PublishField<&TMainForm::Timer>("Timer")}};
}

void TMainForm::FormCreate(TObject*) {
    DwmIsCompositionEnabledProc = BindCompositionQuery("dwmapi.dll");
    SetFormStyle(fsStayOnTop);
    SetBorderStyle(bsNone);
    SetWindowState(wsMaximized);
    // A tool window gets no taskbar button; the form, owned by it, gets none either.
    SetWindowLongA(Application->Handle(), GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    // Written whole: the form's own WS_EX_CONTROLPARENT goes. Layered must come before the
    // attributes, which a window takes only once it is layered.
    SetWindowLongA(Handle(), GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    SetLayeredWindowAttributes(Handle(), static_cast<COLORREF>(KeyColor), OverlayAlpha, LWA_COLORKEY | LWA_ALPHA);
    BuildPattern(PatternBitmap);
}

void TMainForm::FormPaint(TObject*) {
    if (CompositionIsOn())
        Canvas()->Draw(0, 0, PatternBitmap);
    else
        SetVisible(false);
}

// Also while hidden: the tick is what brings a hidden overlay back.
void TMainForm::TimerTimer(TObject*) {
    if (CompositionIsOn()) {
        SetVisible(true);
        FollowDisplay(); // every tick too: not every change of the display comes with a message
        BringToFront();  // every tick: whatever rose above the overlay since goes below again
    } else {
        SetVisible(false);
    }
}
