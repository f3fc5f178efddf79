// The X11 display's inside: the connection and its atoms, and what each file
// of the backend offers the others. connection.cpp owns the connection;
// surfaces.cpp the X windows of top-level windows; tray.cpp the
// notification icons' windows; events.cpp turns X events into the layer's
// input, paints and session end.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>

namespace port::display::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, motifHints, utf8String;
    Atom netWmName, netWmPid, netWmState, stateAbove, stateSkipTaskbar, stateSkipPager,
        stateModal, netWmWindowType, typeNormal, typeDialog, typePopupMenu;
    Atom trayOpcode, trayVisual, xembed, xembedInfo, manager, traySelection;
};

// The open connection, or null: before ConnectX11, and once the connection
// is lost (after which nothing is sent; the program goes on to save and end).
Display* Dpy();
const Atoms& TheAtoms();
int Screen();
::Window Root();
Visual* TheVisual();
int TheDepth();
// The whole factor the screen shows the program at (display/scale.h): X
// coordinates are the program's times it.
int Factor();
// In the program's pixels; the size set is the screen's, in its own.
RECT Desktop();
void SetDesktopSize(int width, int height);
// The server time of the latest event, for grabs and the dock request.
Time LastTime();
void SetLastTime(Time time);

// X11 carries 16-bit coordinates and sizes: values past them stop at the ends.
int ClampCoordinate(LONG value);
unsigned ClampSize(LONG value);  // 1 to 32767: a window has at least one pixel

// Sets a property of 32-bit items (atoms, cardinals, windows).
void SetProperty32(::Window window, Atom property, Atom type, const long* items, int count);
// Sets WM_NAME and _NET_WM_NAME (UTF-8).
void SetWindowName(::Window window, const std::string& text);

// Top-level windows (surfaces.cpp).
HWND WindowOfX(::Window window);  // the top-level window shown in `window`, or null
// The window manager or the server placed `window`: its client area's top
// left is now `screen`.
void SurfacePlaced(HWND hwnd, POINT screen);
// The keyboard focus came to `hwnd`'s X window.
void SurfaceFocused(HWND hwnd);
void SurfaceReparented(HWND hwnd, ::Window parent);
// The window whose frame (the window manager's parent of its X window) is
// `frame`, or null; the frame was moved, perhaps without a word to us.
HWND WindowOfFrame(::Window frame);
void FrameMoved(HWND hwnd);
::Window SurfaceParent(HWND hwnd);  // the root, or the frame it was put in

// Notification icons (tray.cpp).
bool IsTrayWindow(::Window window);
void TrayEvent(const XEvent& event);     // an event on an icon's window
void TrayManagerEvent(const XEvent& event);  // MANAGER on the root, the tray's end

// Puts pixels (0x00RRGGBB, or 0xAARRGGBB on a 32-bit visual) at (x, y) of
// `drawable` in one request (image.cpp).
void PutPixels(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int width,
               int height, int x, int y);

// Events (events.cpp).
void HandleEvent(XEvent& event);
// The virtual key of a key event, or 0 for keys the program never sees.
UINT VirtualKeyOf(KeySym keysym);

// The backend's entries (display.h), filled into X11().
void CreateSurface(HWND hwnd);
void DestroySurface(HWND hwnd);
void SurfaceChanged(HWND hwnd);
void Present(HWND hwnd);
void CaptureChanged(HWND capture);
void NotifyIconChanged(HWND owner, UINT id);
void NotifyIconRemoved(HWND owner, UINT id);

}  // namespace port::display::x11
