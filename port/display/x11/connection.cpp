// The connection to the X server: opening it, the atoms, the errors that
// must not end the program, and the wait between messages, which sleeps on
// the wake sources (the connection among them) until the next timer.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <X11/XKBlib.h>

#include "display/display.h"
#include "display/scale.h"
#include "display/wake_sources.h"
#include "display/x11/x11.h"
#include "user/queue.h"

namespace port::display::x11 {
namespace {

struct Connection {
    Display* display = nullptr;
    bool lost = false;
    int screen = 0;
    ::Window root = 0;
    RECT desktop{0, 0, 0, 0};  // in the program's pixels
    int scale = 1;
    Atoms atoms{};
    Time lastTime = CurrentTime;
    std::string problem;
} g_x;

// Protocol errors (a window of another client that has just gone, a grab
// refused) are not fatal to a desktop clock: Xlib's default would exit.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The connection is gone (the server ended, the session closed). Xlib calls
// this and then the exit handler; returning from both keeps the process
// alive so that the program can be asked to end the session and save.
int ConnectionLost(Display*) { return 0; }
void KeepRunning(Display* display, void*) {
    if (!g_x.lost) {
        // A dead connection stays readable: the wait no longer watches it.
        RemoveWakeSource(ConnectionNumber(display));
        user::QueueSessionEnd();
    }
    g_x.lost = true;
}

void InternAtoms() {
    char tray[32];
    (void)std::snprintf(tray, sizeof tray, "_NET_SYSTEM_TRAY_S%d", g_x.screen);  // always fits
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "_MOTIF_WM_HINTS", "UTF8_STRING",
                           "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_MODAL",
                           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_SYSTEM_TRAY_OPCODE", "_NET_SYSTEM_TRAY_VISUAL",
                           "_XEMBED", "_XEMBED_INFO", "MANAGER", tray};
    Atom* out[] = {&g_x.atoms.wmProtocols, &g_x.atoms.wmDeleteWindow, &g_x.atoms.wmState,
                   &g_x.atoms.motifHints, &g_x.atoms.utf8String, &g_x.atoms.netWmName,
                   &g_x.atoms.netWmPid, &g_x.atoms.netWmState, &g_x.atoms.stateAbove,
                   &g_x.atoms.stateSkipTaskbar, &g_x.atoms.stateSkipPager, &g_x.atoms.stateModal,
                   &g_x.atoms.netWmWindowType, &g_x.atoms.typeNormal, &g_x.atoms.typeDialog,
                   &g_x.atoms.typePopupMenu, &g_x.atoms.trayOpcode, &g_x.atoms.trayVisual,
                   &g_x.atoms.xembed, &g_x.atoms.xembedInfo, &g_x.atoms.manager,
                   &g_x.atoms.traySelection};
    constexpr int kCount = sizeof names / sizeof names[0];
    static_assert(kCount == sizeof out / sizeof out[0]);
    Atom atoms[kCount];
    XInternAtoms(g_x.display, const_cast<char**>(names), kCount, False, atoms);
    for (int i = 0; i < kCount; ++i) *out[i] = atoms[i];
}

// Handles every event that has arrived, reading what the socket holds.
void DrainEvents() {
    while (Dpy() != nullptr && XPending(g_x.display) > 0) {
        XEvent event;
        XNextEvent(g_x.display, &event);
        HandleEvent(event);
    }
}

}  // namespace

Display* Dpy() { return g_x.lost ? nullptr : g_x.display; }
const Atoms& TheAtoms() { return g_x.atoms; }
int Screen() { return g_x.screen; }
::Window Root() { return g_x.root; }
Visual* TheVisual() { return DefaultVisual(g_x.display, g_x.screen); }
int TheDepth() { return DefaultDepth(g_x.display, g_x.screen); }
RECT Desktop() { return g_x.desktop; }
void SetDesktop(const RECT& screen) {
    g_x.desktop = RECT{FromScreen(screen.left, g_x.scale), FromScreen(screen.top, g_x.scale),
                       FromScreen(screen.right, g_x.scale), FromScreen(screen.bottom, g_x.scale)};
}
int Factor() {
    return g_x.scale;
}
Time LastTime() { return g_x.lastTime; }
void SetLastTime(Time time) { g_x.lastTime = time; }

int ClampCoordinate(LONG value) { return std::clamp<LONG>(value, -32768, 32767); }
unsigned ClampSize(LONG value) { return static_cast<unsigned>(std::clamp<LONG>(value, 1, 32767)); }

void SetProperty32(::Window window, Atom property, Atom type, const long* items, int count) {
    if (Dpy() == nullptr) return;
    XChangeProperty(g_x.display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items), count);
}

void SetWindowName(::Window window, const std::string& text) {
    if (Dpy() == nullptr) return;
    auto bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    int length = static_cast<int>(text.size());
    XChangeProperty(g_x.display, window, g_x.atoms.netWmName, g_x.atoms.utf8String, 8, PropModeReplace,
                    bytes, length);
    // WM_NAME is Latin-1: only plain ASCII goes there as it is.
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    XChangeProperty(g_x.display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes,
                    ascii ? length : 0);
}

}  // namespace port::display::x11

namespace port::display {

using namespace x11;

const char* ConnectX11() {
    if (g_x.display != nullptr) return g_x.lost ? "no X display: the connection was lost" : nullptr;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return "no X display (DISPLAY is not set)";
    g_x.display = XOpenDisplay(name);
    if (g_x.display == nullptr) {
        g_x.problem = std::string("no X display: cannot connect to \"") + name + "\"";
        return g_x.problem.c_str();
    }
    // A write to a server that has gone must come back as an error, not end us.
    (void)std::signal(SIGPIPE, SIG_IGN);
    XSetErrorHandler(IgnoreError);
    XSetIOErrorHandler(ConnectionLost);
    XSetIOErrorExitHandler(g_x.display, KeepRunning, nullptr);
    g_x.screen = DefaultScreen(g_x.display);
    g_x.root = RootWindow(g_x.display, g_x.screen);
    // The factor is fixed for the connection's life, as the platform fixes a
    // program's scale when it starts.
    g_x.scale = ChooseScale(std::getenv(kScaleVariable), XResourceManagerString(g_x.display));
    InternAtoms();
    // A held key repeats as presses alone, as the platform's auto-repeat does.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(g_x.display, True, &detectable);
    // The root tells of a new screen size and of a tray manager coming.
    XSelectInput(g_x.display, g_x.root, StructureNotifyMask);
    WatchMonitors(DisplayWidth(g_x.display, g_x.screen), DisplayHeight(g_x.display, g_x.screen));
    if (!AddWakeSource(ConnectionNumber(g_x.display), DrainEvents)) {
        g_x.lost = true;  // a connection the wait cannot watch is no connection
        return "no X display: the connection cannot be watched";
    }
    return nullptr;
}

namespace {

RECT DesktopRect() { return Desktop(); }

void Wait(int timeoutMs) {
    timeoutMs = TipWaitLimit(timeoutMs);
    if (Dpy() != nullptr) {
        XFlush(g_x.display);
        // Events read in while sending are handled without sleeping (the
        // queue's length is known without asking the socket).
        if (QLength(g_x.display) > 0) {
            DrainEvents();
            return;
        }
    }
    // The connection is a wake source (DrainEvents), as is the session-end pipe.
    PollWithWakeSources(timeoutMs);
    TipTick();
}

void TakeArrived() { Wait(0); }

}  // namespace

const Backend& X11() {
    static const Backend backend{
        .name = "x11",
        .DesktopRect = DesktopRect,
        .MonitorRects = MonitorRects,
        .CreateSurface = CreateSurface,
        .DestroySurface = DestroySurface,
        .SurfaceChanged = SurfaceChanged,
        .Present = Present,
        .Wait = Wait,
        .TakeArrived = TakeArrived,
        .NotifyIconChanged = NotifyIconChanged,
        .NotifyIconRemoved = NotifyIconRemoved,
        .CaptureChanged = CaptureChanged,
        .Activated = Activated,
    };
    return backend;
}

}  // namespace port::display
