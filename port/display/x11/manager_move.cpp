// Moves the window manager carries out itself. Some managers (weston's and
// sway's, in a Wayland session through XWayland) place a shown window
// themselves: they neither follow nor answer the moves its client asks for,
// so a window the program drags by moving it under the pointer would stay
// put. The layer learns so when a window is first shown somewhere else than
// the place on the desktop it asked for (sway centres it), or else from a
// refusal during a drag (weston honours the first place); from then on it
// hands each drag to the manager as a press on a title bar would
// (_NET_WM_MOVERESIZE), from the press on, and the manager moves the window
// with the pointer until the button goes up. Managers that follow a
// client's moves (openbox) never get here: once one has answered a move of
// a shown window, a late answer is only late.
#include "display/x11/x11.h"

namespace port::display::x11 {
namespace {

constexpr long kMoveResizeMove = 8;     // _NET_WM_MOVERESIZE_MOVE
constexpr long kSourceApplication = 1;  // asked by the application itself
bool g_refuses = false;
bool g_follows = false;

}  // namespace

void ManagerRefusedMove() {
    g_refuses = !g_follows;
}

void ManagerFollowedMove() {
    g_follows = true;
}

bool ManagerRefusesMoves() {
    return g_refuses;
}

void ManagerPlacedShownWindow(POINT asked, POINT at, unsigned width, unsigned height) {
    // A place off the desktop brought back to it (as openbox does) tells
    // nothing of how the manager treats moves.
    RECT desktop = Desktop();
    int f = Factor();
    bool onDesktop = asked.x >= desktop.left * f && asked.y >= desktop.top * f &&
                     asked.x + static_cast<LONG>(width) <= desktop.right * f &&
                     asked.y + static_cast<LONG>(height) <= desktop.bottom * f;
    if (onDesktop && (asked.x != at.x || asked.y != at.y)) ManagerRefusedMove();
}

bool AskManagerMove(::Window xid) {
    Display* dpy = Dpy();
    if (dpy == nullptr) return false;
    ::Window root, child;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy, xid, &root, &child, &x, &y, &wx, &wy, &mask) || Dpy() == nullptr ||
        (mask & Button1Mask) == 0)
        return false;  // the button went up meanwhile: the drag is over
    static Atom moveResize = 0;
    if (moveResize == 0) moveResize = XInternAtom(dpy, "_NET_WM_MOVERESIZE", False);
    // The manager grabs the pointer for the move: the client lets go of it first.
    XUngrabPointer(dpy, CurrentTime);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = moveResize;
    event.xclient.format = 32;
    event.xclient.data.l[0] = x;
    event.xclient.data.l[1] = y;
    event.xclient.data.l[2] = kMoveResizeMove;
    event.xclient.data.l[3] = Button1;
    event.xclient.data.l[4] = kSourceApplication;
    XSendEvent(dpy, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(dpy);
    return true;
}

}  // namespace port::display::x11
