#include "Main.h"
#include "SecondStart.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        if (SwitchOffRunningOverlay())
            return 0;
        Application->CreateForm(MainForm);
        Application->Run();
    } catch (const Exception& E) {
        Application->ShowException(E);
    } catch (...) {
        // Whatever else escaped is reported as an Exception of its own: memory running out by
        // its text, as the application's handler shows it, anything else with an empty text.
        Application->ShowException(Exception(HandledExceptionMessage().value_or("")));
    }
    return 0;
}
