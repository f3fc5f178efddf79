// The host program's entry point: picks the display, turns SIGTERM and
// SIGHUP into the session-end query, and hands control to the program's
// WinMain with the module instance and the show state a shell would give.
#include <cstdio>

#include <windows.h>

#include "display/display.h"
#include "display/session_signals.h"
#include "port/testing.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

int main() {
    if (const char* problem = port::display::SelectForProgram()) {
        (void)std::fprintf(stderr, "quorvane: cannot show the clock: %s\n", problem);  // exits 1 either way
        return 1;
    }
    port::display::InstallSessionSignals();
    static char commandLine[] = "";
    return WinMain(port::testing::Instance(), nullptr, commandLine, SW_SHOWDEFAULT);
}
