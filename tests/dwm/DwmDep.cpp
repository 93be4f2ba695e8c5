// A DLL that the DWMAPI.DLL double imports, installed beside it in the system folder: what a real
// system library's own dependencies are. Built a second time as the "planted" copy, which counts
// its loads in the shared state, so a test can see whether a copy beside the exe was taken instead.
#include "FakeDwmState.h"

// cdecl, so that its name is plain on i686 too, in the export and in the import library alike.
extern "C" __declspec(dllexport) void DwmDepTouch() {}

#ifdef PLANTED
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD Reason, void*) {
    if (Reason == DLL_PROCESS_ATTACH)
        if (HANDLE Block = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, FakeDwmStateName)) {
            if (auto* State = static_cast<TFakeDwmState*>(
                    MapViewOfFile(Block, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TFakeDwmState)))) {
                InterlockedIncrement(&State->PlantedCalls);
                UnmapViewOfFile(State);
            }
            CloseHandle(Block);
        }
    return TRUE;
}
#endif
