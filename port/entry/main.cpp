// The host program's entry point: picks the display, makes sure the
// per-user folder of the single-copy guard is there, turns SIGTERM, SIGHUP
// and SIGINT into the session-end query, and hands control to the program's
// WinMain with the module instance and the show state a shell would give.
#include <cstdio>

#include <windows.h>

#include "display/display.h"
#include "display/session_signals.h"
#include "kernel/runtime_dir.h"
#include "port/testing.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

int main() {
    if (const char* problem = port::display::SelectForProgram()) {
        (void)std::fprintf(stderr, "quorvane: cannot show the clock: %s\n", problem);  // exits 1 either way
        return 1;
    }
    // Without that folder the program's mutex would fail and a second copy
    // would run unguarded: better not to start at all.
    if (!port::RuntimeDir()) {
        (void)std::fprintf(stderr,
                           "quorvane: cannot start: no safe per-user folder for the single-copy guard "
                           "($XDG_RUNTIME_DIR and ~/.cache are missing or not the user's own)\n");
        return 1;
    }
    port::display::InstallSessionSignals();
    static char commandLine[] = "";
    return WinMain(port::testing::Instance(), nullptr, commandLine, SW_SHOWDEFAULT);
}
