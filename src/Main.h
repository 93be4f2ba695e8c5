// The program's one form: the overlay.
#pragma once

#include "Application.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"

class TMainForm : public TForm {
public:
    static constexpr const char* StaticClassName = "TMainForm";
    explicit TMainForm(TComponent* AOwner) : TForm(AOwner) {}
    const char* ClassName() const override { return StaticClassName; }
    TPublishedTable Published() const override;

    // Published: the stored form fills this field and binds these handlers by name.
    TTimer* Timer = nullptr;
    void FormCreate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void TimerTimer(TObject* Sender);
};

// The constant alpha of the overlay: its black rows darken what lies below by about 2 percent.
constexpr BYTE OverlayAlpha = 5;

// The desktop window manager's query, as DWMAPI.DLL exports it.
using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL* Enabled);

// Program-wide state. MainForm is set while the form is being created; the rest is set up by
// FormCreate: the bound query (null when the system has none), the last answer it wrote (never
// reset, so a query that writes nothing leaves the previous answer), and the line pattern.
extern TMainForm* MainForm;
extern TDwmIsCompositionEnabled DwmIsCompositionEnabledProc;
extern BOOL CompositionEnabled;
extern TBitmap* PatternBitmap;

// Loads the window manager's library of that name from the system folder and looks up its query;
// null when either is missing. FormCreate passes "dwmapi.dll".
TDwmIsCompositionEnabled BindCompositionQuery(const char* LibraryName);
