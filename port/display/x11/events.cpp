// X events turned into what the layer expects of a display: mouse and keys
// as input in screen coordinates, exposures as paints, the window manager's
// placement as the window's rectangle, its close button as SC_CLOSE, and a
// new screen size as the desktop's.
#include <X11/keysym.h>

#include "display/scale.h"
#include "display/x11/x11.h"
#include "user/queue.h"

namespace port::display::x11 {
namespace {

// X numbers the buttons left 1, middle 2, right 3; the layer 0 left, 1 right, 2 middle.
int ButtonOf(unsigned xButton) {
    switch (xButton) {
        case Button1: return 0;
        case Button2: return 2;
        case Button3: return 1;
        default: return -1;  // the wheel and extra buttons
    }
}

void OnButton(const XButtonEvent& e, bool down) {
    int button = ButtonOf(e.button);
    if (button < 0) return;
    user::InputEvent input{down ? user::InputEvent::ButtonDown : user::InputEvent::ButtonUp,
                           FromScreen(POINT{e.x_root, e.y_root}, Factor()), button};
    user::QueueInput(input);
}

void OnMotion(XEvent& event) {
    // Only the latest of a run of moves matters.
    while (XCheckTypedWindowEvent(Dpy(), event.xmotion.window, MotionNotify, &event)) {
    }
    user::InputEvent input{user::InputEvent::MouseMove,
                           FromScreen(POINT{event.xmotion.x_root, event.xmotion.y_root}, Factor())};
    user::QueueInput(input);
}

void OnKey(XKeyEvent& e, bool down) {
    UINT vk = VirtualKeyOf(XLookupKeysym(&e, 0));
    if (vk == 0) return;
    user::InputEvent input{down ? user::InputEvent::KeyDown : user::InputEvent::KeyUp};
    input.vk = vk;
    user::QueueInput(input);
}

// Where the client area now is, in screen coordinates. A window manager
// tells a framed window in a synthetic event; a real event of a framed
// window is relative to its frame, and is asked of the server.
void OnConfigure(HWND hwnd, const XConfigureEvent& e) {
    SurfaceSized(hwnd, static_cast<unsigned>(e.width), static_cast<unsigned>(e.height));
    POINT screen{e.x, e.y};
    if (!e.send_event && SurfaceParent(hwnd) != Root()) {
        int x = 0, y = 0;
        ::Window child;
        if (!XTranslateCoordinates(Dpy(), e.window, Root(), 0, 0, &x, &y, &child) || Dpy() == nullptr) return;
        screen = POINT{x, y};
    }
    SurfacePlaced(hwnd, screen);
}

void OnClientMessage(HWND hwnd, const XClientMessageEvent& e) {
    const Atoms& atoms = TheAtoms();
    if (hwnd != nullptr && e.message_type == atoms.wmProtocols &&
        static_cast<Atom>(e.data.l[0]) == atoms.wmDeleteWindow) {
        // The window manager's close button, as the system menu's Close.
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

Time TimeOf(const XEvent& event) {
    switch (event.type) {
        case KeyPress:
        case KeyRelease: return event.xkey.time;
        case ButtonPress:
        case ButtonRelease: return event.xbutton.time;
        case MotionNotify: return event.xmotion.time;
        default: return CurrentTime;
    }
}

}  // namespace

void HandleEvent(XEvent& event) {
    if (Time time = TimeOf(event); time != CurrentTime) SetLastTime(time);
    ::Window xid = event.xany.window;
    if (event.type == ClientMessage && xid == Root()) return TrayManagerEvent(event);
    if (event.type == DestroyNotify) TrayManagerEvent(event);
    if (IsTrayWindow(xid)) return TrayEvent(event);
    if (event.type == ConfigureNotify && event.xconfigure.window == Root()) return ScreenResized(event.xconfigure);
    if (MonitorsEvent(event)) return;
    if (event.type == ConfigureNotify) {
        if (HWND framed = WindowOfFrame(xid)) return FrameMoved(framed);
    }
    HWND hwnd = WindowOfX(xid);
    // A click on a window that a modal dialog disabled brings the dialog back.
    if (event.type == ButtonPress && hwnd != nullptr) BringOwnedForward(hwnd);
    switch (event.type) {
        case ButtonPress: return OnButton(event.xbutton, true);
        case ButtonRelease: return OnButton(event.xbutton, false);
        case MotionNotify: return OnMotion(event);
        case KeyPress: return OnKey(event.xkey, true);
        case KeyRelease: return OnKey(event.xkey, false);
        case ClientMessage: return OnClientMessage(hwnd, event.xclient);
        default: break;
    }
    if (hwnd == nullptr) return;
    switch (event.type) {
        case Expose: {
            RECT area = CoveringFromScreen(
                RECT{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                     event.xexpose.y + event.xexpose.height},
                Factor());
            InvalidateRect(hwnd, &area, TRUE);
            break;
        }
        case ConfigureNotify:
            if (event.xconfigure.window == xid) OnConfigure(hwnd, event.xconfigure);
            break;
        case ReparentNotify:
            if (event.xreparent.window == xid) SurfaceReparented(hwnd, event.xreparent.parent);
            break;
        case PropertyNotify:
            SurfacePropertyChanged(hwnd, event.xproperty.atom);
            break;
        case FocusIn:
            if (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) SurfaceFocused(hwnd);
            break;
        case FocusOut:
            if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior) SurfaceUnfocused(hwnd);
            break;
        default:
            break;
    }
}

UINT VirtualKeyOf(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return static_cast<UINT>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return static_cast<UINT>(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return static_cast<UINT>(keysym);
    static const struct {
        KeySym keysym;
        UINT vk;
    } kKeys[] = {
        {XK_Return, VK_RETURN},   {XK_KP_Enter, VK_RETURN},  {XK_Escape, VK_ESCAPE},  {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB}, {XK_BackSpace, VK_BACK},  {XK_space, VK_SPACE},    {XK_Left, VK_LEFT},
        {XK_Right, VK_RIGHT},     {XK_Up, VK_UP},            {XK_Down, VK_DOWN},      {XK_Home, VK_HOME},
        {XK_End, VK_END},         {XK_F4, VK_F4},            {XK_F10, VK_F10},        {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU},      {XK_Shift_L, VK_SHIFT},    {XK_Shift_R, VK_SHIFT},  {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL}, {XK_Menu, VK_APPS},
    };
    for (const auto& key : kKeys)
        if (key.keysym == keysym) return key.vk;
    return 0;
}

}  // namespace port::display::x11
