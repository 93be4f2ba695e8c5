// Forms: a top-level window made from its stored form, scaled for the display, shown in its
// window state without ever taking the foreground, and placed again when the display changes.
// The application that runs the forms lies a layer above; a form reaches it only through the
// TFormHost it installs.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "Monitors.h"
#include "Placement.h"

#include <string>
#include <string_view>
#include <vector>

enum TFormStyle { fsNormal, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSizeable };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm;

// What a form needs of the application that runs it: the window that owns every form's window,
// and the main form, whose close ends the application and whose showing the application's window
// follows. The application makes itself the host when it is made; without one (no application)
// a form's window has no owner, and no form is the main one.
class TFormHost {
public:
    virtual HWND Handle() const = 0;
    virtual TForm* MainForm() const = 0;
    virtual void Terminate() = 0;
    // A form is being destroyed: it may be the main form no longer.
    virtual void FormDestroyed(TForm* Form) = 0;

protected:
    ~TFormHost() = default;
};

extern TFormHost* FormHost;

class TForm : public TComponent, private TWindowTarget {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // The second half of construction, run once the derived class exists (its published
    // handlers are needed): streams the stored form named after the class, creates the window,
    // hidden, then fires OnCreate. A failure of OnCreate goes to ApplicationHandleException and
    // construction completes; any other failure propagates.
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
    // form covers its home, the monitor it was first shown maximized on, through every change of
    // the display; while home is gone, the monitor nearest to where home last lay (TMonitorHome).
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value);
    // A look at the display, for every tick: places a shown maximized form again where the system
    // puts a maximized window, on the monitor its home rule names, when the monitors' rectangles or
    // the form's own differ from what it was placed on; a hidden or minimized form waits for its
    // next show. It costs one question to the system (MonitorLayout). Windows tells every window of
    // a change of the display and the form follows those messages at once, but Wine sends none for
    // a change made outside it (xrandr, a monitor switched off), so the look is what catches those.
    // Once a layout has held for NamesSettleTicks looks, what the home rule learnt from it counts
    // (TMonitorFollow::Settle).
    void FollowDisplay();
    // Raises the window to the top of its band, without moving, sizing or activating it, when
    // anything lies above it.
    void BringToFront();
    // How many looks in a row must find a layout unchanged before what it teaches counts. A layout
    // Wine reports only while it settles was seen to last 32 to 95 ms (Wine 8, in 3 of 8 changes of
    // the primary); the sixth look after a placement comes 300 ms later, or at least 250 ms when
    // the placement came between two ticks. A layout halfway through a change, its monitors on top
    // of each other, lasted about 160 ms, and over a second in an emulated machine: it counts for
    // nothing however long it holds (TMonitorFollow).
    static constexpr int NamesSettleTicks = 6;
    // Both act on the live window in place; neither ever re-creates it.
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);

    // What OnPaint draws on: during a paint, that paint's device context.
    TCanvas* Canvas() { return &FCanvas; }
    // One paint into DC: Area is filled with Color, then OnPaint draws (unless minimized).
    void PaintTo(HDC DC, const RECT& Area);

    // Asks the form to close: the main form's close ends the application (its host's Terminate),
    // any other hides.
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
    // Puts the window where the system puts a maximized one, on the monitor its home rule names,
    // and remembers the monitors and the place.
    void PlaceMaximized();
    bool ShownMaximized() const;

    HWND FHandle = nullptr;
    TCanvas FCanvas;
    bool FVisible = false;
    TWindowState FWindowState = wsNormal;
    TFormStyle FFormStyle = fsNormal;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TMonitorFollow FFollow{MonitorNamesGoByPlace()};
    // Every monitor's rectangle, in the system's order, when the window was last placed, where it
    // was put, and how many looks since have found both as they were.
    std::vector<RECT> FPlacedLayout;
    RECT FPlacedRect{};
    int FHeldLooks = 0;
};
