#include "Main.h"

TMainForm* MainForm = nullptr;

TPublishedTable TMainForm::Published() const {
    return {{PublishMethod("FormCreate", &TMainForm::FormCreate), PublishMethod("FormPaint", &TMainForm::FormPaint),
             PublishMethod("TimerTimer", &TMainForm::TimerTimer)},
            {PublishField<&TMainForm::Timer>("Timer")}};
}

void TMainForm::FormCreate(TObject*) {}

void TMainForm::FormPaint(TObject*) {}

void TMainForm::TimerTimer(TObject*) {}
