// The display interface: what a backend (headless or X11) does for the
// shared window code. The backend is chosen once, at the first use.
#pragma once

#include <vector>

#include <windows.h>

namespace port::display {

struct Backend {
    const char* name;
    // The desktop rectangle in screen coordinates.
    RECT (*DesktopRect)();
    // Every monitor's rectangle in screen coordinates, the desktop's first
    // (the desktop is the primary monitor; the others lie around it).
    std::vector<RECT> (*MonitorRects)();
    // Top-level surfaces, one per top-level window. Optional entries may be null.
    void (*CreateSurface)(HWND hwnd);
    void (*DestroySurface)(HWND hwnd);
    void (*SurfaceChanged)(HWND hwnd);  // moved, shown, hidden or restacked
    void (*Present)(HWND hwnd);         // the window's pixels changed
    // Waits up to timeoutMs (or for ever when negative) for input and hands
    // what arrives to port::user (QueueInput, QueueSessionEnd, or the
    // notification icons' NotifyIconEvent); returns at once when input is pending.
    void (*Wait)(int timeoutMs);
    // Hands what has already arrived to port::user as Wait does, without
    // waiting. Paints and timers come only when no input waits, so the queue
    // takes in what has arrived before it gives one of them.
    void (*TakeArrived)();
    // Notification-area icons (port/shell): shown, changed or taken away.
    // The icon's record is port::shell::FindNotifyIcon(owner, id).
    void (*NotifyIconChanged)(HWND owner, UINT id);
    void (*NotifyIconRemoved)(HWND owner, UINT id);
    // The mouse capture moved to `capture` (null when released), so that a
    // real display can hold the pointer for it. Optional.
    void (*CaptureChanged)(HWND capture);
    // The layer made `hwnd` the active window, so that a real display can
    // give it the keyboard focus. Optional.
    void (*Activated)(HWND hwnd);
};

const Backend& Current();
// For the host program: picks the real display, or says why there is none.
const char* SelectForProgram();
// The window's pixels changed: its top-level window's picture is shown again.
void PresentWindow(HWND hwnd);

const Backend& Headless();
#ifdef PORT_HAVE_X11
// The X11 display (display/x11). Its wait and calls do nothing until
// ConnectX11 has opened the connection.
const Backend& X11();
// Opens the connection to $DISPLAY; null on success, or why there is none.
const char* ConnectX11();
#endif

}  // namespace port::display
