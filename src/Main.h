// The program's one form: the overlay.
#pragma once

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

// Program-wide state. MainForm is set while the form is being created; PatternBitmap is made
// by FormCreate and kept for the life of the process.
extern TMainForm* MainForm;
extern TBitmap* PatternBitmap;
