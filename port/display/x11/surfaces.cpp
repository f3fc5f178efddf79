// Top-level windows as X windows: created with the hints that make a window
// manager show them as the program means (undecorated popups, tool windows
// out of the taskbar, exact placement, the topmost band, dialogs transient
// for their owner, popup menus on their own), kept in step when the layer
// moves, shows or restacks them, and presented with one image request.
#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <unistd.h>

#include "display/scale.h"
#include "display/x11/x11.h"
#include "kernel/clock.h"
#include "user/compose.h"
#include "user/dialog.h"
#include "user/input.h"
#include "user/scaled_paint.h"
#include "user/window.h"

namespace port::display::x11 {
namespace {

constexpr long kStateRemove = 0, kStateAdd = 1;
constexpr long kSourceApplication = 1;
constexpr int kGrabTries = 20;
constexpr useconds_t kGrabRetryUs = 10000;
// A move the window manager has not answered in this time it has refused
// without a word (weston's does): the window is where the server says.
constexpr uint64_t kAnswerMs = 500;

struct Surface {
    ::Window xid = 0;
    ::Window parent = 0;  // the window manager's frame once reparented
    bool menu = false;    // an override-redirect popup menu
    bool managed = false;     // a window manager ran when it was made
    bool clientOnly = false;  // the client area alone: the window manager draws the frame
    bool mapped = false;
    bool above = false;
    RECT placed{};              // what the X window was last given (ShownRect), before clamping
    std::deque<POINT> pending;  // moves sent and not yet answered, oldest first
    uint64_t pendingSince = 0;  // when the oldest of them was sent
    bool pendingShown = false;  // some of them were asked while the window was shown
    bool managerMoves = false;  // a drag handed to the window manager is on
    // Once shown: where it asked to be, and whether where the manager put it
    // has been looked at yet (manager_move.cpp).
    POINT askedShown{};
    uint64_t shownSince = 0;
    bool placeJudged = true;
    unsigned xWidth = 0, xHeight = 0;  // the X window's size, as the server last said
    std::vector<uint32_t> beyond;      // the pixels PaintBeyond puts
    std::string name;
    PixelImage image{true};  // what Present sends, kept for the next tick
    gdi::Surface scaled;  // the enlarged picture on a scaled screen, kept for the next present
};

std::map<HWND, Surface> g_surfaces;
HWND g_capture = nullptr;
::Window g_pointerGrab = 0;
bool g_keyboardGrab = false;
GC g_gc = nullptr;
::Window g_focused = 0;  // the X window that had the keyboard focus last

// Popup menus of the layer are windows of the system's menu class.
bool IsMenu(const user::Window& window) {
    return window.windowClass != nullptr && window.windowClass->name == "#32768";
}

Surface* Find(HWND hwnd) {
    auto found = g_surfaces.find(hwnd);
    return found != g_surfaces.end() ? &found->second : nullptr;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What the server is given: the rectangle in the screen's pixels, clamped to
// X11's 16-bit range.
struct XRect {
    int x, y;
    unsigned width, height;
    bool operator==(const XRect&) const = default;
};

XRect ToX(const RECT& r) {
    int f = Factor();
    return XRect{ClampCoordinate(ToScreen(r.left, f)), ClampCoordinate(ToScreen(r.top, f)),
                 ClampSize(ToScreen(r.right - r.left, f)),
                 ClampSize(ToScreen(r.bottom - r.top, f))};
}

// Managed windows keep their size: the window manager offers no resizing.
void SetSizeHints(::Window xid, const RECT& rect) {
    XRect r = ToX(rect);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    hints.x = r.x;
    hints.y = r.y;
    hints.width = hints.min_width = hints.max_width = static_cast<int>(r.width);
    hints.height = hints.min_height = hints.max_height = static_cast<int>(r.height);
    // The position given is the client area's own, whatever frame is added.
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(Dpy(), xid, &hints);
}

void SetManagerHints(Surface& surface, const user::Window& window) {
    Display* dpy = Dpy();
    const Atoms& atoms = TheAtoms();
    std::string className = window.windowClass != nullptr ? window.windowClass->name : "";
    XClassHint classHint{const_cast<char*>("quorvane"), className.data()};
    XSetClassHint(dpy, surface.xid, &classHint);
    // 32-bit properties travel as longs; an atom always fits.
    long type = static_cast<long>(surface.menu               ? atoms.typePopupMenu
                                  : window.owner != nullptr ? atoms.typeDialog
                                                            : atoms.typeNormal);
    SetProperty32(surface.xid, atoms.netWmWindowType, XA_ATOM, &type, 1);
    long pid = static_cast<long>(getpid());
    SetProperty32(surface.xid, atoms.netWmPid, XA_CARDINAL, &pid, 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* list[] = {host};
        XTextProperty machine;
        if (XStringListToTextProperty(list, 1, &machine)) {
            XSetWMClientMachine(dpy, surface.xid, &machine);
            XFree(machine.value);
        }
    }
    if (surface.menu) return;
    SetSizeHints(surface.xid, surface.placed);
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(dpy, surface.xid, &wmHints);
    Atom protocols[] = {atoms.wmDeleteWindow};
    XSetWMProtocols(dpy, surface.xid, protocols, 1);
    SetStyleHints(surface.xid, window);
    SetWindowIcon(surface.xid, window);
    if (Surface* owner = Find(window.owner)) XSetTransientForHint(dpy, surface.xid, owner->xid);
}

// Before mapping, the client states what it wants; once mapped, it asks.
void WriteState(const Surface& surface, const user::Window& window) {
    const Atoms& atoms = TheAtoms();
    long states[4];
    int count = 0;
    if (surface.above) states[count++] = static_cast<long>(atoms.stateAbove);
    if (window.exStyle & WS_EX_TOOLWINDOW) {
        states[count++] = static_cast<long>(atoms.stateSkipTaskbar);
        states[count++] = static_cast<long>(atoms.stateSkipPager);
    }
    if (window.owner != nullptr) states[count++] = static_cast<long>(atoms.stateModal);
    SetProperty32(surface.xid, atoms.netWmState, XA_ATOM, states, count);
}

void AskState(const Surface& surface, Atom state, bool on) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = surface.xid;
    event.xclient.message_type = TheAtoms().netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? kStateAdd : kStateRemove;
    event.xclient.data.l[1] = static_cast<long>(state);
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(Dpy(), Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// A menu that would leave its monitor is moved back onto it, and the layer
// is told where it now is.
void KeepOnScreen(HWND hwnd, user::Window& window) {
    const RECT& r = window.rect;
    POINT at = user::KeepInside(user::MonitorAt(POINT{r.left, r.top}), r.left, r.top, r.right - r.left,
                                r.bottom - r.top);
    if (at.x == r.left && at.y == r.top) return;
    SetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void Place(Surface& surface, const user::Window& window) {
    RECT shown = ShownRect(window, surface.clientOnly);
    XRect before = ToX(surface.placed), after = ToX(shown);
    surface.placed = shown;
    if (after == before) return;  // a move beyond the range shows as staying at its end
    // The manager reads the place in the hints when it first maps the window.
    if (!surface.menu && (!surface.mapped || after.width != before.width || after.height != before.height))
        SetSizeHints(surface.xid, shown);
    XMoveResizeWindow(Dpy(), surface.xid, after.x, after.y, after.width, after.height);
    if (surface.pending.empty())
        surface.pendingSince = clock::NowMs(), surface.pendingShown = false;
    surface.pending.push_back(POINT{after.x, after.y});
    surface.pendingShown |= surface.mapped && surface.managed;
}

// The top-level window of the one with the mouse capture, or null.
HWND CaptureTop() {
    HWND top = g_capture;
    while (user::Window* w = user::FindWindowEntry(top)) {
        if (w->parent == nullptr) break;
        top = w->parent;
    }
    return top;
}

// The open menu holds pointer and keyboard; otherwise the window with the
// capture holds the pointer, so that a drag goes on outside the window
// (unless the window manager carries the drag out, with the pointer).
void UpdateGrabs() {
    Display* dpy = Dpy();
    if (dpy == nullptr) return;
    ::Window pointer = 0;
    bool keyboard = false;
    for (auto& [hwnd, surface] : g_surfaces)
        if (surface.menu && surface.mapped) pointer = surface.xid, keyboard = true;
    if (pointer == 0 && g_capture != nullptr) {
        if (Surface* surface = Find(CaptureTop());
            surface != nullptr && surface->mapped && !surface->managerMoves)
            pointer = surface->xid;
    }
    if (pointer == g_pointerGrab && keyboard == g_keyboardGrab) return;
    if (g_keyboardGrab && !keyboard) XUngrabKeyboard(dpy, CurrentTime);
    if (g_pointerGrab != 0 && pointer == 0) XUngrabPointer(dpy, CurrentTime);
    g_pointerGrab = pointer;
    g_keyboardGrab = keyboard;
    if (pointer == 0) return;
    // Another client may hold the pointer for a moment (a tray host after
    // its click): the grab is tried again briefly, as menus do.
    unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    for (int i = 0; i < kGrabTries; ++i) {
        int result = XGrabPointer(dpy, pointer, False, mask, GrabModeAsync, GrabModeAsync,
                                  None, None, CurrentTime);
        if (result == GrabSuccess || Dpy() == nullptr) break;
        usleep(kGrabRetryUs);
    }
    for (int i = 0; keyboard && i < kGrabTries && Dpy() != nullptr; ++i) {
        if (XGrabKeyboard(dpy, pointer, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) break;
        usleep(kGrabRetryUs);
    }
}

// Where the server has the window's top left now.
bool ServerPlace(const Surface& surface, POINT& at) {
    int x = 0, y = 0;
    ::Window child;
    if (Dpy() == nullptr ||
        !XTranslateCoordinates(Dpy(), surface.xid, Root(), 0, 0, &x, &y, &child) ||
        Dpy() == nullptr)
        return false;
    at = POINT{x, y};
    return true;
}

// Where the server has the window now, taken as the window manager's answer.
void AskPlace(HWND hwnd, const Surface& surface) {
    if (POINT at{}; ServerPlace(surface, at)) SurfacePlaced(hwnd, at);
}

// Moves of ours unanswered for a while that the window followed to none of
// the places asked: the manager refused them without a word.
bool Refused(const Surface& surface) {
    POINT at{};
    if (surface.pending.empty() || clock::NowMs() - surface.pendingSince <= kAnswerMs ||
        !ServerPlace(surface, at))
        return false;
    return std::none_of(surface.pending.begin(), surface.pending.end(),
                        [&](POINT p) { return p.x == at.x && p.y == at.y; });
}

// Asks the manager to carry out the drag of `surface`; false when the
// button is up already.
bool HandOver(Surface& surface) {
    if (!AskManagerMove(surface.xid)) return false;
    surface.managerMoves = true;
    if (g_pointerGrab == surface.xid) g_pointerGrab = 0;  // let go of for the manager
    return true;
}

// A top-level window shown a while ago, its own moves all answered: where
// the manager has it tells whether the manager places shown windows itself.
void LearnPlacement(Surface& surface) {
    POINT at{};
    if (surface.placeJudged || !surface.mapped || !surface.pending.empty() ||
        clock::NowMs() - surface.shownSince <= kAnswerMs || !ServerPlace(surface, at))
        return;
    surface.placeJudged = true;
    XRect r = ToX(surface.placed);
    ManagerPlacedShownWindow(surface.askedShown, at, r.width, r.height);
}

// The program drags a window by moving it under the pointer while it holds
// the capture. Where the manager refuses such moves, the drag is handed to
// it at the first move after the refusal is known: the program's moves are
// no longer sent, and its window's rectangle stays where the manager has
// it. True while so.
bool HandDragToManager(HWND hwnd, Surface& surface) {
    if (surface.menu || !surface.managed || !surface.mapped || CaptureTop() != hwnd) return false;
    if (!surface.managerMoves) {
        if (!ManagerRefusesMoves()) {
            if (!Refused(surface)) return false;
            ManagerRefusedMove();
            if (!ManagerRefusesMoves()) return false;  // only late: it follows other moves
        }
        if (!HandOver(surface)) return false;
    }
    surface.pending.clear();
    AskPlace(hwnd, surface);
    if (user::Window* window = user::FindWindowEntry(hwnd))
        surface.placed = ShownRect(*window, surface.clientOnly);
    return true;
}

}  // namespace

HWND WindowOfX(::Window xid) {
    for (auto& [hwnd, surface] : g_surfaces)
        if (surface.xid == xid) return hwnd;
    return nullptr;
}

void CreateSurface(HWND hwnd) {
    user::Window* window = user::FindWindowEntry(hwnd);
    Display* dpy = Dpy();
    if (window == nullptr || dpy == nullptr) return;
    Surface surface;
    surface.menu = IsMenu(*window);
    surface.managed = !surface.menu && ManagerFramesWindows();
    surface.clientOnly = surface.managed && HasLayerFrame(*window);
    surface.placed = ShownRect(*window, surface.clientOnly);
    surface.parent = Root();
    XSetWindowAttributes attributes{};
    // No background: the server leaves exposed pixels for the paint.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.override_redirect = surface.menu ? True : False;
    attributes.save_under = surface.menu ? True : False;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                            (surface.managed ? PropertyChangeMask : 0);
    XRect r = ToX(surface.placed);
    surface.xid = XCreateWindow(dpy, Root(), r.x, r.y, r.width, r.height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect | CWSaveUnder |
                                    CWEventMask,
                                &attributes);
    surface.name = window->text;
    SetWindowName(surface.xid, surface.name);
    SetManagerHints(surface, *window);
    if (g_gc == nullptr) {
        XGCValues values{};
        values.graphics_exposures = False;
        g_gc = XCreateGC(dpy, surface.xid, GCGraphicsExposures, &values);
    }
    g_surfaces[hwnd] = std::move(surface);
}

void DestroySurface(HWND hwnd) {
    Surface* surface = Find(hwnd);
    if (surface == nullptr) return;
    ::Window xid = surface->xid;
    g_surfaces.erase(hwnd);
    if (g_pointerGrab == xid) g_pointerGrab = 0, g_keyboardGrab = false;  // the server lets go itself
    if (Dpy() != nullptr) XDestroyWindow(Dpy(), xid);
    UpdateGrabs();
}

void SurfaceChanged(HWND hwnd) {
    user::Window* window = user::FindWindowEntry(hwnd);
    Surface* surface = Find(hwnd);
    if (window == nullptr || surface == nullptr || Dpy() == nullptr) return;
    if (surface->menu && window->visible && !surface->mapped) {
        KeepOnScreen(hwnd, *window);  // comes back here with the new place
        if ((window = user::FindWindowEntry(hwnd)) == nullptr || (surface = Find(hwnd)) == nullptr) return;
    }
    // A dialog's frame is known once it is made: until it is first shown,
    // whether the manager draws it may change what the X window covers.
    if (!surface->mapped) surface->clientOnly = surface->managed && HasLayerFrame(*window);
    if (!SameRect(ShownRect(*window, surface->clientOnly), surface->placed) &&
        !HandDragToManager(hwnd, *surface))
        Place(*surface, *window);
    if (window->text != surface->name) {
        surface->name = window->text;
        SetWindowName(surface->xid, surface->name);
    }
    if (window->topmost != surface->above) {
        surface->above = window->topmost;
        if (surface->mapped && !surface->menu) AskState(*surface, TheAtoms().stateAbove, surface->above);
    }
    if (window->visible && !surface->mapped) {
        if (!surface->menu) WriteState(*surface, *window);
        XMapRaised(Dpy(), surface->xid);
        surface->mapped = true;
        if (surface->managed && window->owner == nullptr) {
            XRect r = ToX(surface->placed);
            surface->askedShown = POINT{r.x, r.y};
            surface->shownSince = clock::NowMs();
            surface->placeJudged = false;
        }
    } else if (!window->visible && surface->mapped) {
        if (surface->menu) XUnmapWindow(Dpy(), surface->xid);
        else XWithdrawWindow(Dpy(), surface->xid, Screen());
        surface->mapped = false;
    }
    UpdateGrabs();
}

void Present(HWND hwnd) {
    // Moves long unanswered were refused without a word: the window is where
    // the server says. Not during a drag, whose next move looks at them.
    if (Surface* moved = Find(hwnd); moved != nullptr && !moved->pending.empty() &&
                                     clock::NowMs() - moved->pendingSince > kAnswerMs &&
                                     CaptureTop() != hwnd) {
        moved->pending.clear();
        AskPlace(hwnd, *moved);
    }
    if (Surface* shown = Find(hwnd)) LearnPlacement(*shown);
    user::Window* window = user::FindWindowEntry(hwnd);
    Surface* surface = Find(hwnd);
    // An unmapped window shows nothing; its first exposure brings a paint.
    if (window == nullptr || surface == nullptr || !surface->mapped || Dpy() == nullptr) return;
    // Without a window manager, a framed window shows the layer's own frame.
    std::optional<gdi::Surface> whole;
    if (!surface->clientOnly && HasLayerFrame(*window)) whole = user::WholeWindowPicture(hwnd);
    gdi::Surface composed;  // the client area with the children's drawing, when they drew
    const gdi::Surface* shown = whole ? &*whole : user::ShownPicture(hwnd, composed);
    if (Factor() > 1) {
        // The layer's own frame is enlarged as it is; a client area alone is
        // painted again with its texts sharp at the enlarged size.
        if (whole) {
            Enlarge(*whole, Factor(), surface->scaled);
            shown = &surface->scaled;
        } else if (user::ScaledPicture(hwnd, Factor(), surface->scaled)) {
            shown = &surface->scaled;
        }
    }
    const gdi::Surface& pixels = *shown;
    if (pixels.width <= 0 || pixels.height <= 0) return;
    surface->image.Put(surface->xid, g_gc, TheVisual(), TheDepth(), pixels.pixels.data(), pixels.width,
                       pixels.height, 0, 0);
    PaintBeyond(hwnd, surface->xid, g_gc, pixels.width, pixels.height, surface->xWidth,
                surface->xHeight, surface->beyond);
}

void CaptureChanged(HWND capture) {
    g_capture = capture;
    // An unowned top-level window taking the capture for itself is being
    // dragged (child controls take it for their clicks, dialogs are owned):
    // where the manager is known to carry drags out, it is handed the drag
    // from the press on, so no travel is lost and the grabbed point stays
    // under the pointer.
    user::Window* window = user::FindWindowEntry(capture);
    if (Surface* dragged = Find(capture);
        dragged != nullptr && window != nullptr && window->owner == nullptr && dragged->managed &&
        dragged->mapped && !dragged->menu && !dragged->managerMoves) {
        LearnPlacement(*dragged);
        if (ManagerRefusesMoves() && HandOver(*dragged)) dragged->pending.clear();
    }
    // A drag the manager carried out ends with the capture: the program is
    // told where the window now is, as after a move of its own.
    for (auto& [hwnd, surface] : g_surfaces) {
        if (!surface.managerMoves || CaptureTop() == hwnd) continue;
        surface.managerMoves = false;
        AskPlace(hwnd, surface);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        PostMessageA(hwnd, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
    UpdateGrabs();
}

void SurfaceReparented(HWND hwnd, ::Window parent) {
    Surface* surface = Find(hwnd);
    if (surface == nullptr) return;
    surface->parent = parent;
    // Some window managers (weston's) move the frame without the synthetic
    // ConfigureNotify that should tell the client: the frame's own moves are
    // watched instead.
    if (parent != Root() && Dpy() != nullptr) XSelectInput(Dpy(), parent, StructureNotifyMask);
}

HWND WindowOfFrame(::Window frame) {
    for (auto& [hwnd, surface] : g_surfaces)
        if (surface.parent == frame && frame != Root()) return hwnd;
    return nullptr;
}

void FrameMoved(HWND hwnd) {
    Surface* surface = Find(hwnd);
    // While moves of ours are on their way, their own answers tell.
    if (surface != nullptr && surface->pending.empty()) AskPlace(hwnd, *surface);
}

void SurfacePlaced(HWND hwnd, POINT screen) {
    Surface* surface = Find(hwnd);
    user::Window* window = user::FindWindowEntry(hwnd);
    if (surface == nullptr || window == nullptr) return;
    // Answers come in the order of the moves asked: one that is not among
    // them is the window manager's answer to the oldest, placed its own way.
    auto& pending = surface->pending;
    auto match = std::find_if(pending.begin(), pending.end(),
                              [&](POINT p) { return p.x == screen.x && p.y == screen.y; });
    if (match != pending.end()) {
        if (surface->pendingShown) ManagerFollowedMove();
        pending.erase(pending.begin(), match + 1);
    } else if (!pending.empty()) {
        pending.pop_front();
    }
    if (!pending.empty()) return;  // a later move is on its way
    RECT shown = ShownRect(*window, surface->clientOnly);
    XRect asked = ToX(shown);
    if (screen.x == asked.x && screen.y == asked.y) return;
    // Placed elsewhere by the window manager (or moved by the user through
    // it): GetWindowRect reports where the window really is.
    RECT& rect = window->rect;
    POINT at = FromScreen(screen, Factor());
    LONG left = at.x - (surface->clientOnly ? window->frame.left : 0);
    LONG top = at.y - (surface->clientOnly ? window->frame.top : 0);
    rect = RECT{left, top, user::SaturatedSum(left, rect.right - rect.left),
                user::SaturatedSum(top, rect.bottom - rect.top)};
    surface->placed = ShownRect(*window, surface->clientOnly);
}

void SurfaceSized(HWND hwnd, unsigned width, unsigned height) {
    Surface* surface = Find(hwnd);
    if (surface == nullptr || (surface->xWidth == width && surface->xHeight == height)) return;
    surface->xWidth = width, surface->xHeight = height;
    // Made larger than asked: the part beyond is painted with the next paint, now.
    if (XRect r = ToX(surface->placed); width > r.width || height > r.height)
        InvalidateRect(hwnd, nullptr, FALSE);
}

::Window SurfaceParent(HWND hwnd) {
    Surface* surface = Find(hwnd);
    return surface != nullptr ? surface->parent : 0;
}

::Window SurfaceWindow(HWND hwnd) {
    Surface* surface = Find(hwnd);
    return surface != nullptr ? surface->xid : 0;
}

void SurfacePropertyChanged(HWND hwnd, Atom property) {
    Surface* surface = Find(hwnd);
    if (surface == nullptr) return;
    if (surface->clientOnly && property == FrameExtentsAtom()) ReadFrameExtents(hwnd, surface->xid);
    if (surface->mapped && property == TheAtoms().wmState) StateChanged(hwnd, surface->xid);
}

void Activated(HWND hwnd) {
    Surface* surface = Find(hwnd);
    if (surface == nullptr || surface->menu || !surface->mapped || Dpy() == nullptr) return;
    if (g_focused == surface->xid) return;
    AskActivation(surface->xid, g_focused);
    XSetInputFocus(Dpy(), surface->xid, RevertToParent, LastTime());
}

void SurfaceUnfocused(HWND hwnd) {
    if (Surface* surface = Find(hwnd); surface != nullptr && g_focused == surface->xid) g_focused = 0;
}

void SurfaceFocused(HWND hwnd) {
    if (Surface* surface = Find(hwnd)) g_focused = surface->xid;
    if (IsWindowEnabled(hwnd) && GetForegroundWindow() != hwnd) SetForegroundWindow(hwnd);
}

}  // namespace port::display::x11
