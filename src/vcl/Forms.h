// The application object and forms.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A message of a window as a hook sees it; a hook that handles it sets Result.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// Returns true when it has handled the message.
using TWindowHook = std::function<bool(TMessage& Message)>;

enum TFormStyle { fsNormal, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSizeable };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TComponent, private TWindowTarget {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // The second half of construction, run once the derived class exists (its published
    // handlers are needed): streams the stored form named after the class, creates the window,
    // hidden, then fires OnCreate. A failure of OnCreate goes to the application's exception
    // handler and construction completes; any other failure propagates.
    void AfterConstruction();

    // Test seam, never touched by the program: a form class's stored form by the class's name
    // (no data when there is none). The layer looks up the RCDATA resource of that name; a test
    // swaps it to stream forms that it makes as it runs.
    static std::string_view (*FindStoredForm)(const char* ClassName);

    // The form's window; created, hidden, only if there is none yet.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }

    // A form never activates itself: shown, re-shown or raised, it leaves the foreground and the
    // keyboard with whatever program the user is working in.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // While hidden, this only records the state; every later show uses it. Shown maximized, the
    // form follows its monitor: when the display changes it is placed again, on the monitor
    // nearest to it.
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    // Places a shown maximized form again where the system puts a maximized window, on the monitor
    // nearest to it, if it lies anywhere else; a hidden or minimized form waits for its next show.
    // The form does this itself whenever the system reports a change of the display (the monitors,
    // their modes, the work area, the DPI); a change reported by no message (Wine sends none for
    // one made outside it) is caught by calling this as often as it must be.
    void FollowDisplay();
    // Raises the window to the top of its band, without moving, sizing or activating it, when
    // anything lies above it.
    void BringToFront();
    // Both act on the live window in place; neither ever re-creates it.
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);

    // What OnPaint draws on: during a paint, that paint's device context.
    TCanvas* Canvas() { return &FCanvas; }
    // One paint into DC: Area is filled with Color, then OnPaint draws (unless minimized).
    void PaintTo(HDC DC, const RECT& Area);

    // Asks the form to close: the main form's close ends the application, any other hides.
    void Close();

    // What the stored form sets; the window takes caption and size when it is made. A stored
    // client size must lie in 0..32767, as must the client size scaled for the display; a font
    // height, stored or scaled, in -32767..32767; PixelsPerInch and TextHeight in 1..32767.
    std::string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TColor Color = clBtnFace;
    TFont Font;
    bool OldCreateOrder = false;
    int PixelsPerInch = 96;
    int TextHeight = 13;
    TNotifyEvent OnCreate;
    TNotifyEvent OnPaint;

protected:
    void ReadProperty(TReader& Reader, const std::string& Name, const TStoredValue& Value) override;

private:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void CreateHandle();
    void ScaleForDisplay();
    // Shows the window in the state WindowState names, without activating it.
    void ShowInState();
    // Puts the window where the system puts a maximized one, on the monitor nearest to it, and
    // remembers where that was.
    void PlaceMaximized();
    bool ShownMaximized() const;
    // The monitor the window was last placed on is unchanged, and the window lies where it was put.
    bool PlacementHolds() const;

    HWND FHandle = nullptr;
    TCanvas FCanvas;
    bool FVisible = false;
    TWindowState FWindowState = wsNormal;
    TFormStyle FFormStyle = fsNormal;
    TFormBorderStyle FBorderStyle = bsSizeable;
    HMONITOR FPlacedMonitor = nullptr;
    MONITORINFO FPlacedOn{};
    RECT FPlacedRect{};
};

class TApplication : public TComponent, private TWindowTarget {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    HWND Handle() const { return FHandle; }
    const std::string& Title() const { return FTitle; }
    TForm* MainForm() const { return FMainForm; }
    bool Terminated() const { return FTerminated; }
    bool ShowMainForm = true;

    // Runs the initialization hook when one is installed; this program installs none.
    void Initialize();

    // Creates a form owned by the application. Reference is set before construction begins, so
    // the form's OnCreate already sees it, and is reset to null if construction fails. The first
    // form created becomes the main form. A std::bad_alloc leaves as EOutOfMemory, so the caller's
    // handler for Exception reports it by its text.
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference);

    // Shows the main form as the start-up show command asks, then dispatches messages until
    // WM_QUIT. A failure escaping one turn of the loop is handled and the loop goes on.
    void Run();
    // One turn of the loop: waits for a message and dispatches it (false on WM_QUIT).
    bool HandleMessage();

    void Minimize();
    // Shows Hook every message of the application window before the application handles it, in
    // the order hooks were added; the first that handles a message ends its handling there.
    void HookMainWindow(TWindowHook Hook);
    // Ends the loop: posts WM_QUIT.
    void Terminate();

    // Reports the exception being handled; call it from inside a catch block. EAbort is dropped,
    // std::bad_alloc is shown as EOutOfMemory, anything else that is not an Exception is shown
    // with an empty text, and a failure that comes while an error box of this handler is already
    // open is dropped too (see Forms.cpp).
    void HandleException(TObject* Sender);
    // The error box: the message with its closing ".", the title as caption, the error icon, OK.
    void ShowException(const Exception& E);

private:
    friend class TForm;
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void ApplyStartupShowCommand();

    HWND FHandle = nullptr;
    std::string FTitle;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FShowingError = false;
    std::vector<TWindowHook> FHooks;
};

// The one application object, made before WinMain runs and destroyed after it returns.
extern TApplication* Application;

// The text of the exception being handled, as its error box shows it: an Exception's message,
// "Out of memory" for a std::bad_alloc, an empty text for anything else; none for EAbort, which
// the application's handler drops. Call it only from inside a catch block.
std::optional<std::string> HandledExceptionMessage();

template <class TFormClass>
void TApplication::CreateForm(TFormClass*& Reference) {
    try {
        void* Memory = ::operator new(sizeof(TFormClass));
        Reference = static_cast<TFormClass*>(Memory);
        TFormClass* Instance = nullptr;
        try {
            Instance = new (Memory) TFormClass(this);
        } catch (...) {
            Reference = nullptr;
            ::operator delete(Memory);
            throw;
        }
        try {
            Instance->AfterConstruction();
        } catch (...) {
            Reference = nullptr;
            delete Instance;
            throw;
        }
        if (!FMainForm)
            FMainForm = Instance;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
