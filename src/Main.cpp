#include "Main.h"

#include "LinePattern.h"

TMainForm* MainForm = nullptr;
TBitmap* PatternBitmap = nullptr;

TPublishedTable TMainForm::Published() const {
    return {{PublishMethod("FormCreate", &TMainForm::FormCreate), PublishMethod("FormPaint", &TMainForm::FormPaint),
             PublishMethod("TimerTimer", &TMainForm::TimerTimer)},
            {PublishField<&TMainForm::Timer>("Timer")}};
}

void TMainForm::FormCreate(TObject*) { BuildPattern(PatternBitmap); }

void TMainForm::FormPaint(TObject*) { Canvas()->Draw(0, 0, PatternBitmap); }

void TMainForm::TimerTimer(TObject*) {}
