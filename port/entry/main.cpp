// The host program's entry point: answers --help and --version without
// touching the display, picks the display, makes sure the per-user folder of
// the single-copy guard is there, turns SIGTERM, SIGHUP and SIGINT into the
// session-end query, tells once on stderr when the settings cannot be saved,
// and hands control to the program's WinMain with the module instance and
// the show state a shell would give.
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "version.h"  // src/common
#include "display/display.h"
#include "display/session_signals.h"
#include "kernel/module.h"
#include "kernel/runtime_dir.h"
#include "registry/hive_file.h"

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {

constexpr char kUsage[] =
    "Usage: quorvane [--help | --version]\n"
    "A 50 x 50 analogue desk clock. Drag it with the left button; its menu\n"
    "(right button, or the tray icon) switches always on top, shows the\n"
    "version and ends it. Its place is kept for the next start.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// Once: the three values saved at exit would each say the same.
void SayOnceSettingsUnsaved(const char* problem) {
    static bool said = false;
    if (said) return;
    said = true;
    (void)std::fprintf(stderr, "quorvane: the settings cannot be saved: %s\n", problem);
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is the layer's: the program itself ignores its own.
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            help = true;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            version = true;
        } else {
            (void)std::fprintf(stderr, "quorvane: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (help) return std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    if (version) {
        int written = std::printf("quorvane %s (build %s)\n", QUORVANE_VERSION, QUORVANE_BUILD);
        return written > 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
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
    port::reg::SetWriteFailureHandler(SayOnceSettingsUnsaved);
    port::display::InstallSessionSignals();
    static char commandLine[] = "";
    return WinMain(port::ModuleInstance(), nullptr, commandLine, SW_SHOWDEFAULT);
}
