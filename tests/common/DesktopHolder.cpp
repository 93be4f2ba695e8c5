// Keeps Wine's desktop open for a whole test run. Wine closes a desktop a second after the last
// program on it has ended, so a runner that starts a program per test would have it closed and
// made anew between tests, and a test that starts while it closes can fail to make its first
// window. Started with its output on a pipe, it makes the desktop window now (so Wine's desktop
// process starts from here, holding nothing of a test's, such as its output pipe), says "ready",
// and stays until its input ends.
#include <windows.h>

#include <cstdio>

int main() {
    if (!GetDesktopWindow())
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    char Line[256];
    while (std::fgets(Line, sizeof Line, stdin)) {
    }
    return 0;
}
