#include "Main.h"

#include "LinePattern.h"

TMainForm* MainForm = nullptr;
TBitmap* PatternBitmap = nullptr;

TPublishedTable TMainForm::Published() const {
    return {{PublishMethod("FormCreate", &TMainForm::FormCreate), PublishMethod("FormPaint", &TMainForm::FormPaint),
             PublishMethod("TimerTimer", &TMainForm::TimerTimer)},
            {PublishField<&TMainForm::Timer>("Timer")}};
}

void TMainForm::FormCreate(TObject*) {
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

void TMainForm::FormPaint(TObject*) { Canvas()->Draw(0, 0, PatternBitmap); }

void TMainForm::TimerTimer(TObject*) {}
