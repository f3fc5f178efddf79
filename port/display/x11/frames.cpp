// Framed windows (dialogs) and the window manager. Under a manager the X
// window is the client area alone and the manager draws the frame: the
// manager is told the functions and decorations the Win32 style gives (a
// dialog frame: a caption and a close button, no minimise, maximise or
// resize), and the frame it really drew becomes the window's frame, so that
// GetWindowRect agrees with the screen. A modal dialog minimised anyway
// comes back when its disabled owner is clicked, as Windows brings an owned
// window forward; and the layer's activation is passed on to the manager.
#include <algorithm>

#include "display/scale.h"
#include "display/x11/x11.h"
#include "user/window.h"

namespace port::display::x11 {
namespace {

// Style bits the program never names (so not in windows.h), as Win32 has them.
constexpr DWORD kThickFrame = 0x00040000L, kMinimizeBox = 0x00020000L, kMaximizeBox = 0x00010000L;

// Motif hints: which functions and decorations the window manager offers.
constexpr long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16,
               kFuncClose = 32;
constexpr long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16,
               kDecorMinimize = 32, kDecorMaximize = 64;
constexpr long kSourceApplication = 1;  // _NET_ACTIVE_WINDOW asked by the application itself

Atom Intern(const char* name, Atom& cached) {
    if (cached == 0 && Dpy() != nullptr) cached = XInternAtom(Dpy(), name, False);
    return cached;
}

}  // namespace

Atom FrameExtentsAtom() {
    static Atom atom = 0;
    return Intern("_NET_FRAME_EXTENTS", atom);
}

bool HasLayerFrame(const user::Window& window) {
    const RECT& f = window.frame;
    return f.left != 0 || f.top != 0 || f.right != 0 || f.bottom != 0;
}

bool ManagerFramesWindows() {
    static Atom selection = 0;
    if (selection == 0 && Dpy() != nullptr) {
        std::string name = "WM_S" + std::to_string(Screen());
        selection = XInternAtom(Dpy(), name.c_str(), False);
    }
    return Dpy() != nullptr && XGetSelectionOwner(Dpy(), selection) != 0;
}

MotifHints MotifHintsOf(DWORD style) {
    MotifHints hints;
    bool caption = (style & WS_CAPTION) == WS_CAPTION;
    // A window without a caption (the clock) is only undecorated: what the
    // manager lets the user do with it stays the manager's.
    hints.flags = caption ? kMotifFunctions | kMotifDecorations : kMotifDecorations;
    if (caption) hints.functions |= kFuncMove, hints.decorations |= kDecorTitle | kDecorBorder;
    if (style & (WS_BORDER | WS_DLGFRAME)) hints.decorations |= kDecorBorder;
    if (caption && (style & WS_SYSMENU))
        hints.functions |= kFuncClose, hints.decorations |= kDecorMenu;
    if (style & kThickFrame)
        hints.functions |= kFuncResize, hints.decorations |= kDecorResize | kDecorBorder;
    // The boxes exist only beside a system menu, as on Windows.
    if (caption && (style & WS_SYSMENU) && (style & kMinimizeBox))
        hints.functions |= kFuncMinimize, hints.decorations |= kDecorMinimize;
    if (caption && (style & WS_SYSMENU) && (style & kMaximizeBox))
        hints.functions |= kFuncMaximize, hints.decorations |= kDecorMaximize;
    return hints;
}

void SetStyleHints(::Window xid, const user::Window& window) {
    MotifHints hints = MotifHintsOf(window.style);
    long items[5] = {hints.flags, hints.functions, hints.decorations, 0, 0};
    SetProperty32(xid, TheAtoms().motifHints, TheAtoms().motifHints, items, 5);
}

RECT ShownRect(const user::Window& window, bool clientOnly) {
    if (!clientOnly) return window.rect;
    const RECT& r = window.rect;
    const RECT& f = window.frame;
    return RECT{user::SaturatedSum(r.left, f.left), user::SaturatedSum(r.top, f.top),
                user::SaturatedSum(r.right, -int64_t{f.right}),
                user::SaturatedSum(r.bottom, -int64_t{f.bottom})};
}

void ReadFrameExtents(HWND hwnd, ::Window xid) {
    user::Window* window = user::FindWindowEntry(hwnd);
    Display* dpy = Dpy();
    if (window == nullptr || dpy == nullptr) return;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, xid, FrameExtentsAtom(), 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr)
        return;
    if (format == 32 && count == 4) {
        // 32-bit items come as longs.
        const long* e = reinterpret_cast<const long*>(data);
        RECT client = ShownRect(*window, true);
        // The manager's frame is in the screen's pixels, the window's in the program's.
        auto side = [](long v) { return FromScreen(static_cast<LONG>(std::clamp<long>(v, 0, 1024)), Factor()); };
        window->frame = RECT{side(e[0]), side(e[2]), side(e[1]), side(e[3])};
        window->rect =
            RECT{client.left - window->frame.left, client.top - window->frame.top,
                 client.right + window->frame.right, client.bottom + window->frame.bottom};
    }
    XFree(data);
}

void AskActivation(::Window xid, ::Window current) {
    static Atom active = 0;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW", active);
    event.xclient.format = 32;
    event.xclient.data.l[0] = kSourceApplication;
    event.xclient.data.l[1] = static_cast<long>(LastTime());
    event.xclient.data.l[2] = static_cast<long>(current);
    if (Dpy() == nullptr) return;
    XSendEvent(Dpy(), Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void StateChanged(HWND hwnd, ::Window xid) {
    user::Window* window = user::FindWindowEntry(hwnd);
    Display* dpy = Dpy();
    if (window == nullptr || dpy == nullptr || (window->style & kMinimizeBox) || !window->visible)
        return;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, xid, TheAtoms().wmState, 0, 2, False, TheAtoms().wmState, &type,
                           &format, &count, &after, &data) != Success ||
        data == nullptr)
        return;
    bool iconic = format == 32 && count >= 1 && *reinterpret_cast<const long*>(data) == IconicState;
    XFree(data);
    if (!iconic) return;
    // Mapping a minimised window brings it back to the normal state.
    XMapWindow(dpy, xid);
    if (GetForegroundWindow() == hwnd) AskActivation(xid, 0);
}

void BringOwnedForward(HWND owner) {
    if (IsWindowEnabled(owner) || Dpy() == nullptr) return;
    HWND found = nullptr;
    user::Windows().ForEach([&](uintptr_t value, const user::Window& w) {
        if (found == nullptr && w.owner == owner && w.visible && w.parent == nullptr)
            found = port::ToHandle<HWND>(value);
    });
    ::Window xid = SurfaceWindow(found);
    if (xid == 0) return;
    // Mapping a minimised window brings it back to the normal state.
    XMapRaised(Dpy(), xid);
    AskActivation(xid, SurfaceWindow(owner));
}

}  // namespace port::display::x11
