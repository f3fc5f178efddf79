// The X11 display's inside: the connection and its atoms, and what each file
// of the backend offers the others. connection.cpp owns the connection;
// surfaces.cpp the X windows of top-level windows; tray.cpp the
// notification icons' windows; events.cpp turns X events into the layer's
// input, paints and session end; manager_move.cpp hands a drag to a window
// manager that does not follow a client's moves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>
#include "gdi/surface.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>

namespace port::user {
struct Window;
}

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
// The desktop (the primary monitor: randr.cpp) in the program's pixels; the
// rectangle set is in the screen's own.
RECT Desktop();
void SetDesktop(const RECT& screen);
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
void SurfaceSized(HWND hwnd, unsigned width, unsigned height);  // the X window's size now
// The keyboard focus came to `hwnd`'s X window.
void SurfaceFocused(HWND hwnd);
void SurfaceUnfocused(HWND hwnd);  // ... and went elsewhere
void SurfaceReparented(HWND hwnd, ::Window parent);
// The window whose frame (the window manager's parent of its X window) is
// `frame`, or null; the frame was moved, perhaps without a word to us.
HWND WindowOfFrame(::Window frame);
void FrameMoved(HWND hwnd);
::Window SurfaceParent(HWND hwnd);  // the root, or the frame it was put in

::Window SurfaceWindow(HWND hwnd);  // the X window showing `hwnd`, or 0
void SurfacePropertyChanged(HWND hwnd, Atom property);

// Framed windows and the window manager (frames.cpp).
struct MotifHints {
    long flags = 0, functions = 0, decorations = 0;
};
MotifHints MotifHintsOf(DWORD style);  // what a window of that Win32 style offers
void SetStyleHints(::Window xid, const user::Window& window);
bool HasLayerFrame(const user::Window& window);  // a caption or border the layer would draw
bool ManagerFramesWindows();                     // a window manager runs on the screen now
// The part of the window its X window shows: the client area alone when the
// manager draws the frame, else the whole window.
RECT ShownRect(const user::Window& window, bool clientOnly);
Atom FrameExtentsAtom();
// The manager's frame around `xid` becomes the window's frame; the client
// area stays where it is.
void ReadFrameExtents(HWND hwnd, ::Window xid);
// Asks the manager to activate `xid` (the focus with it).
void AskActivation(::Window xid, ::Window current);
// The manager changed the window's WM_STATE: a window whose style has no
// minimise box that the manager minimised anyway is brought back.
void StateChanged(HWND hwnd, ::Window xid);
// A click on a disabled window: the window it owns (a modal dialog, perhaps
// minimised by the manager) comes back and forward.
void BringOwnedForward(HWND owner);

// Sets _NET_WM_ICON of a top-level window's X window from the window's icon
// (wm_icon.cpp).
void SetWindowIcon(::Window xid, const user::Window& window);

// Drags handed to the window manager (manager_move.cpp), where it neither
// follows nor answers the moves a client asks for (weston's, sway's).
void ManagerRefusedMove();   // seen during a drag: the window stayed put
void ManagerFollowedMove();  // a move of a shown window was answered
bool ManagerRefusesMoves();
// A managed top-level window, once shown and settled, stands at `at` (the
// screen's pixels) where it asked for `asked`.
void ManagerPlacedShownWindow(POINT asked, POINT at, unsigned width, unsigned height);
// Asks the manager to move `xid` with the pointer, as a drag on a title bar
// does, letting go of the pointer for it; false (nothing asked) when the
// left button is no longer down.
bool AskManagerMove(::Window xid);

// Notification icons (tray.cpp).
bool IsTrayWindow(::Window window);
void TrayEvent(const XEvent& event);     // an event on an icon's window
void TrayManagerEvent(const XEvent& event);  // MANAGER on the root, the tray's end

// The notification icons' tip (tray_tip.cpp): told of the pointer on an
// icon by tray.cpp, and given its hover delay by the wait.
bool IsTipWindow(::Window window);
void TipEvent(const XEvent& event);
void TipPointerOn(HWND owner, UINT id, POINT screen);  // entered or moved on the icon
void TipPointerOff();                                  // left it
void TipPressed();                                     // a button went down on it
void TipIconChanged(HWND owner, UINT id);              // its record changed (NIM_MODIFY)
void TipIconGone(HWND owner, UINT id);
int TipWaitLimit(int timeoutMs);  // the wait, cut short to when the tip is due
void TipTick();                   // shows the tip once it is due
// The tooltip's picture for a text: the classic look, sized to the text,
// enlarged `factor` times with the text drawn sharp at that size.
gdi::Surface TipPicture(std::u16string_view text, int factor = 1);

// Puts pixels (0x00RRGGBB, or 0xAARRGGBB on a 32-bit visual) at (x, y) of
// `drawable` in one request (image.cpp).
void PutPixels(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int width,
               int height, int x, int y);

// The same through one XImage kept from put to put, for a window presented
// every second: made at the first put, reused while the size, visual and
// depth stay, made anew when they change. With `shared`, on the usual
// visuals of a server on this machine, the image lives in MIT-SHM shared
// memory, so that a put copies the pixels there and sends a small request
// instead of the pixels themselves. Otherwise it describes the caller's
// pixels in place on the usual visuals, and owns the converted copy on others.
class PixelImage {
public:
    explicit PixelImage(bool shared = false) : mayShare_(shared) {}
    void Put(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int width,
             int height, int x, int y);

private:
    struct Destroy {
        void operator()(XImage* image) const;
    };
    struct Segment;  // the shared memory (image.cpp)
    struct Detach {
        void operator()(Segment* segment) const;
    };
    bool Fits(const Visual* visual, int depth, int width, int height) const;
    void Make(Display* dpy, Visual* visual, int depth, int width, int height);
    bool MakeShared(Display* dpy, Visual* visual, int depth, int width, int height);

    bool mayShare_;
    std::unique_ptr<Segment, Detach> segment_;
    std::unique_ptr<XImage, Destroy> image_;
    Visual* visual_ = nullptr;
    bool direct_ = false;
    std::vector<char> converted_;  // the image's data on other visuals
};

// A window the manager made `xWidth` x `xHeight`, larger than its picture
// of `width` x `height`: the rest painted in the class's background, `fill`
// kept from call to call (oversize.cpp).
void PaintBeyond(HWND hwnd, ::Window xid, GC gc, int width, int height, unsigned xWidth,
                 unsigned xHeight, std::vector<uint32_t>& fill);

// Events (events.cpp).
void HandleEvent(XEvent& event);
// The monitors (randr.cpp): read at the start, on the root of that size, and
// again on RandR's events (MonitorsEvent: whether `event` was one) and on
// the root's new size.
void WatchMonitors(int rootWidth, int rootHeight);
bool MonitorsEvent(XEvent& event);
void ScreenResized(const XConfigureEvent& event);
std::vector<RECT> MonitorRects();  // in the program's pixels, the desktop first
// The virtual key of a key event, or 0 for keys the program never sees.
UINT VirtualKeyOf(KeySym keysym);

// The backend's entries (display.h), filled into X11().
void CreateSurface(HWND hwnd);
void DestroySurface(HWND hwnd);
void SurfaceChanged(HWND hwnd);
void Present(HWND hwnd);
void CaptureChanged(HWND capture);
void Activated(HWND hwnd);
void NotifyIconChanged(HWND owner, UINT id);
void NotifyIconRemoved(HWND owner, UINT id);

}  // namespace port::display::x11
