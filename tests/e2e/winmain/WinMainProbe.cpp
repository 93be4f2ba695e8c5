// What the entry probe raises, by the one word on its command line: "int" from the main form's
// construction, "bad_alloc" from the start's step before the form (the form's creation would
// turn it into EOutOfMemory on the way, so only there does the entry's own handler see it).
#include "Main.h"
#include "SecondStart.h"

#include <new>
#include <string>

TMainForm* MainForm = nullptr;

namespace {

bool Asked(const char* Word) {
    const std::string CommandLine = GetCommandLineA();
    const size_t Last = CommandLine.find_last_of(' ');
    return Last != std::string::npos && CommandLine.substr(Last + 1) == Word;
}

} // namespace

TMainForm::TMainForm(TComponent* AOwner) : TForm(AOwner) {
    if (Asked("int"))
        throw 42;
}

bool SwitchOffRunningOverlay(TExportLookup, TCreateMutex) {
    if (Asked("bad_alloc"))
        throw std::bad_alloc();
    return false;
}
