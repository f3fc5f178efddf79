// The cursor, capture, focus and activation, and display input turned into
// window messages with client coordinates.
#include "user/input.h"

#include <algorithm>
#include <set>

#include "display/display.h"
#include "user/host_menu.h"
#include "user/window.h"

namespace port::user {
namespace {

struct InputState {
    POINT cursor{0, 0};
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND foreground = nullptr;
    WPARAM buttons = 0;  // MK_ flags of the buttons held
    std::set<UINT> keysDown;
} g_input;

const UINT kDownMessages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT kUpMessages[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
const WPARAM kButtonFlags[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

RECT ScreenRect(HWND hwnd, const Window& window) {
    POINT origin = ClientOrigin(hwnd);
    return RECT{origin.x, origin.y, SaturatedSum(origin.x, window.surface.width),
                SaturatedSum(origin.y, window.surface.height)};
}

HWND TopLevelOf(HWND hwnd) {
    for (Window* w = FindWindowEntry(hwnd); w != nullptr && w->parent != nullptr; w = FindWindowEntry(hwnd))
        hwnd = w->parent;
    return hwnd;
}

bool AcceptsInput(HWND hwnd) {
    for (HWND h = hwnd; h != nullptr;) {
        Window* w = FindWindowEntry(h);
        if (w == nullptr || !w->enabled) return false;
        h = w->parent;
    }
    return true;
}

WPARAM KeyFlags() {
    WPARAM flags = g_input.buttons;
    if (IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

LPARAM PackPoint(POINT p) {
    // As the system does: the low 16 bits of each coordinate.
    return MAKELPARAM(static_cast<WORD>(p.x & 0xFFFF), static_cast<WORD>(p.y & 0xFFFF));
}

// A real display holds the pointer for the window that has the capture.
void TellDisplayCapture(HWND capture) {
    if (port::display::Current().CaptureChanged != nullptr) port::display::Current().CaptureChanged(capture);
}

void Activate(HWND hwnd) {
    HWND top = TopLevelOf(hwnd);
    if (top == nullptr) return;
    SetForegroundWindow(top);
}

}  // namespace

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

POINT KeepOnDesktop(int x, int y, int width, int height) {
    return KeepInside(display::Current().DesktopRect(), x, y, width, height);
}

POINT KeepInside(const RECT& desk, int x, int y, int width, int height) {
    int64_t left = x, top = y;
    if (left + width > desk.right) left = static_cast<int64_t>(desk.right) - width;
    if (top + height > desk.bottom) top = static_cast<int64_t>(desk.bottom) - height;
    left = std::max<int64_t>(left, desk.left);
    top = std::max<int64_t>(top, desk.top);
    return POINT{static_cast<LONG>(left), static_cast<LONG>(top)};
}

POINT CursorPosition() { return g_input.cursor; }
void SetCursorPosition(POINT screen) { g_input.cursor = screen; }
bool IsKeyDown(UINT vk) { return g_input.keysDown.count(vk) != 0; }

POINT ClientOrigin(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return POINT{0, 0};
    POINT origin{window->rect.left + window->frame.left, window->rect.top + window->frame.top};
    if (window->parent != nullptr) {
        POINT parent = ClientOrigin(window->parent);
        origin.x = SaturatedSum(origin.x, parent.x);
        origin.y = SaturatedSum(origin.y, parent.y);
    }
    return origin;
}

HWND WindowAt(POINT screen) {
    for (HWND top : TopLevelWindows()) {
        Window* window = FindWindowEntry(top);
        // A top-level window takes the points of its frame too.
        if (window == nullptr || !window->visible || !Contains(window->rect, screen)) continue;
        // The deepest visible child there.
        HWND found = top;
        for (bool deeper = true; deeper;) {
            deeper = false;
            Windows().ForEach([&](uintptr_t value, const Window& child) {
                HWND h = port::ToHandle<HWND>(value);
                if (!deeper && child.parent == found && child.visible && Contains(ScreenRect(h, child), screen)) {
                    found = h;
                    deeper = true;
                }
            });
        }
        return found;
    }
    return nullptr;
}

bool TranslateInput(const InputEvent& event, MSG& msg) {
    UINT message = 0;
    HWND target = nullptr;
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    switch (event.type) {
        case InputEvent::MouseMove:
        case InputEvent::ButtonDown:
        case InputEvent::ButtonUp: {
            if (event.button < 0 || event.button > 2) return false;
            g_input.cursor = event.screen;
            if (event.type == InputEvent::ButtonDown) g_input.buttons |= kButtonFlags[event.button];
            if (event.type == InputEvent::ButtonUp) g_input.buttons &= ~kButtonFlags[event.button];
            target = g_input.capture != nullptr ? g_input.capture : WindowAt(event.screen);
            if (target == nullptr || !AcceptsInput(target)) return false;
            if (event.type == InputEvent::ButtonDown && g_input.capture == nullptr) Activate(target);
            if (FindWindowEntry(target) == nullptr) return false;
            message = event.type == InputEvent::MouseMove ? WM_MOUSEMOVE
                      : event.type == InputEvent::ButtonDown ? kDownMessages[event.button]
                                                             : kUpMessages[event.button];
            POINT origin = ClientOrigin(target);
            // A window far off the screen is still a 32-bit distance away.
            POINT client{SaturatedSum(event.screen.x, -int64_t{origin.x}),
                         SaturatedSum(event.screen.y, -int64_t{origin.y})};
            lParam = PackPoint(client);
            wParam = KeyFlags();
            break;
        }
        case InputEvent::KeyDown:
        case InputEvent::KeyUp: {
            bool down = event.type == InputEvent::KeyDown;
            bool repeat = down && IsKeyDown(event.vk);
            if (down) g_input.keysDown.insert(event.vk);
            else g_input.keysDown.erase(event.vk);
            target = g_input.focus != nullptr ? g_input.focus : g_input.foreground;
            if (target == nullptr || !AcceptsInput(target)) return false;
            // With Alt held, and for Alt and F10 themselves, keys are system keys.
            bool alt = IsKeyDown(VK_MENU) || event.vk == VK_MENU;
            bool system = alt || event.vk == VK_F10;
            message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
            wParam = event.vk;
            DWORD data = 1;  // repeat count
            if (alt) data |= 1u << 29;
            if (repeat || !down) data |= 1u << 30;
            if (!down) data |= 1u << 31;
            lParam = static_cast<LPARAM>(static_cast<LONG>(data));
            break;
        }
    }
    msg = MSG{target, message, wParam, lParam, GetTickCount(), g_input.cursor};
    return true;
}

char CharacterOfKey(UINT vk) {
    bool shift = IsKeyDown(VK_SHIFT);
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return static_cast<char>(vk);
    switch (vk) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_ESCAPE: return 0x1B;
        case VK_BACK: return '\b';
        case VK_TAB: return '\t';
        default: return 0;
    }
}

void ForgetInputWindow(HWND hwnd) {
    if (g_input.capture == hwnd) {
        g_input.capture = nullptr;
        TellDisplayCapture(nullptr);
    }
    if (g_input.focus == hwnd) g_input.focus = nullptr;
    if (g_input.foreground == hwnd) g_input.foreground = nullptr;
}

}  // namespace port::user

using namespace port::user;

HWND SetCapture(HWND hwnd) {
    HWND previous = g_input.capture;
    if (FindWindowEntry(hwnd) == nullptr) return previous;
    g_input.capture = hwnd;
    TellDisplayCapture(hwnd);
    if (previous != nullptr && previous != hwnd) SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture(void) {
    HWND previous = g_input.capture;
    g_input.capture = nullptr;
    if (previous != nullptr) TellDisplayCapture(nullptr);
    if (previous != nullptr) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture(void) { return g_input.capture; }

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) return FALSE;
    *point = g_input.cursor;
    return TRUE;
}

HWND SetFocus(HWND hwnd) {
    HWND previous = g_input.focus;
    if (hwnd != nullptr && FindWindowEntry(hwnd) == nullptr) return nullptr;
    if (previous == hwnd) return previous;
    g_input.focus = hwnd;
    if (previous != nullptr) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd != nullptr) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus(void) { return g_input.focus; }

namespace port::user {

namespace {
bool CanTakeActivation(HWND hwnd, HWND leaving) {
    Window* w = FindWindowEntry(hwnd);
    return hwnd != leaving && w != nullptr && w->parent == nullptr && w->visible && w->enabled && !w->destroying &&
           !w->desktop && !(w->exStyle & WS_EX_TOOLWINDOW);
}
}  // namespace

void LoseActivation(HWND hwnd) {
    if (g_input.foreground != hwnd) return;
    Window* window = FindWindowEntry(hwnd);
    HWND next = window != nullptr && CanTakeActivation(window->owner, hwnd) ? window->owner : nullptr;
    for (HWND other : TopLevelOrder()) {
        if (next != nullptr) break;
        if (CanTakeActivation(other, hwnd)) next = other;
    }
    if (next != nullptr) {
        SetForegroundWindow(next);
        return;
    }
    g_input.foreground = nullptr;
    SendMessageA(hwnd, WM_ACTIVATE, 0 /* WA_INACTIVE */, 0);
    HWND focus = g_input.focus;
    if (focus != nullptr && TopLevelOf(focus) == hwnd) {
        g_input.focus = nullptr;
        SendMessageA(focus, WM_KILLFOCUS, 0, 0);
    }
}

}  // namespace port::user

BOOL SetForegroundWindow(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || port::user::AskingHostMenu()) return FALSE;
    HWND previous = g_input.foreground;
    g_input.foreground = hwnd;
    if (previous != hwnd) {
        if (previous != nullptr) SendMessageA(previous, WM_ACTIVATE, 0 /* WA_INACTIVE */, reinterpret_cast<LPARAM>(hwnd));
        SendMessageA(hwnd, WM_ACTIVATE, 1 /* WA_ACTIVE */, reinterpret_cast<LPARAM>(previous));
    }
    // The focus moves into the activated window unless it is there already.
    HWND focusTop = g_input.focus;
    while (Window* w = FindWindowEntry(focusTop)) {
        if (w->parent == nullptr) break;
        focusTop = w->parent;
    }
    if (focusTop != hwnd) SetFocus(hwnd);
    if (port::display::Current().Activated != nullptr) port::display::Current().Activated(hwnd);
    return TRUE;
}

HWND GetForegroundWindow(void) { return g_input.foreground; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return FALSE;
    BOOL wasDisabled = !window->enabled;
    window->enabled = enable != FALSE;
    if (enable) window->style &= ~static_cast<DWORD>(WS_DISABLED);
    else window->style |= WS_DISABLED;
    if (!enable && g_input.capture == hwnd) ReleaseCapture();
    if (wasDisabled == (enable == FALSE)) return wasDisabled;
    // A window that can take no input keeps no focus.
    if (!enable && g_input.focus != nullptr) {
        for (HWND h = g_input.focus; h != nullptr;) {
            if (h == hwnd) {
                SetFocus(nullptr);
                break;
            }
            Window* w = FindWindowEntry(h);
            h = w != nullptr ? w->parent : nullptr;
        }
    }
    SendMessageA(hwnd, WM_ENABLE, enable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    return window != nullptr && window->enabled;
}
