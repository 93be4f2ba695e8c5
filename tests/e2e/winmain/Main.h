// The program's unit Main as the entry probe sees it: the entry, src/WinMain.cpp, built unchanged
// against a main form whose creation fails as the probe's command line asks.
#pragma once

#include "Application.h"
#include "Forms.h"

class TMainForm : public TForm {
public:
    static constexpr const char* StaticClassName = "TMainForm";
    explicit TMainForm(TComponent* AOwner);
    const char* ClassName() const override { return StaticClassName; }
};

extern TMainForm* MainForm;
