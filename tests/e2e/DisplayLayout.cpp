#include "DisplayLayout.h"

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Wine's way to run a host program: with Wait, returns its exit code once it has ended.
using TUnixSpawn = LONG(WINAPI*)(char* const Argv[], int Wait);

TUnixSpawn UnixSpawn() {
    return reinterpret_cast<TUnixSpawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
}

// Empty when the display cannot be changed from here, else the script that changes it.
std::string LayoutScript() {
    const char* Script = std::getenv("ROWVEIL_DISPLAY_LAYOUT");
    return Script ? Script : "";
}

} // namespace

int WineMajorVersion() {
    using TVersion = const char*(CDECL*)();
    const auto Version = reinterpret_cast<TVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")));
    return Version ? std::atoi(Version()) : 0;
}

std::string WhyNoChangeableDisplay() {
    if (!UnixSpawn())
        return "this is not Wine: no __wine_unix_spawnvp in ntdll to change the display with";
    if (LayoutScript().empty())
        return "ROWVEIL_DISPLAY_LAYOUT is not set: not on the display that can change (start_display changeable)";
    return "";
}

double Milliseconds(const LARGE_INTEGER& From) {
    LARGE_INTEGER Now, Frequency;
    QueryPerformanceCounter(&Now);
    QueryPerformanceFrequency(&Frequency);
    return 1000.0 * static_cast<double>(Now.QuadPart - From.QuadPart) / static_cast<double>(Frequency.QuadPart);
}

RECT PrimaryMonitor() {
    MONITORINFO Info{};
    Info.cbSize = sizeof Info;
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &Info);
    return Info.rcMonitor;
}

namespace {

bool RunLayoutScript(std::vector<std::string> Arguments) {
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
        Argv.push_back(&Argument[0]);
    Argv.push_back(nullptr);
    return UnixSpawn()(Argv.data(), 1) == 0;
}

} // namespace

bool SetLayout(const std::string& Action, const std::string& Argument) {
    std::vector<std::string> Arguments{LayoutScript(), Action};
    if (!Argument.empty())
        Arguments.push_back(Argument);
    return RunLayoutScript(Arguments);
}

bool ApplyLayout(const std::vector<std::string>& XrandrArguments) {
    std::vector<std::string> Arguments{LayoutScript(), "apply"};
    Arguments.insert(Arguments.end(), XrandrArguments.begin(), XrandrArguments.end());
    return RunLayoutScript(Arguments);
}

std::optional<std::string> AskWithin(std::function<std::string()> Question, DWORD Timeout) {
    struct TAsked {
        std::mutex Lock;
        std::optional<std::string> Answer;
        HANDLE Answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ~TAsked() { CloseHandle(Answered); }
    };
    const auto Asked = std::make_shared<TAsked>();
    std::thread([Asked, Question = std::move(Question)] {
        std::string Answer = Question();
        const std::lock_guard<std::mutex> Hold(Asked->Lock);
        Asked->Answer = std::move(Answer);
        SetEvent(Asked->Answered);
    }).detach();
    WaitForSingleObject(Asked->Answered, Timeout);
    const std::lock_guard<std::mutex> Hold(Asked->Lock);
    return Asked->Answer;
}
