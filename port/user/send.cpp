// Sent messages, default processing, showing windows and the end of a
// window's life.
#include <algorithm>
#include <map>
#include <vector>

#include "display/display.h"
#include "shell/notify_icon.h"
#include "user/input.h"
#include "user/queue.h"
#include "user/timers.h"
#include "user/window.h"

using namespace port::user;

namespace {

LRESULT EraseBackground(HWND hwnd, HDC dc) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->windowClass == nullptr) return 0;
    HBRUSH brush = window->windowClass->wc.hbrBackground;
    if (brush == nullptr) return 0;
    RECT client{0, 0, window->surface.width, window->surface.height};
    return FillRect(dc, &client, brush) ? 1 : 0;
}

}  // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->proc == nullptr) return 0;
    return window->proc(hwnd, msg, wParam, lParam);
}

namespace port::user {
std::map<UINT, size_t>& DefaultProcessingCounts() {
    static std::map<UINT, size_t> counts;
    return counts;
}
}  // namespace port::user

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DefaultProcessingCounts()[msg]++;
    switch (msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ERASEBKGND:
            return EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the window.
            if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_SETTEXT: {
            Window* window = FindWindowEntry(hwnd);
            if (window == nullptr) return FALSE;
            const char* text = reinterpret_cast<const char*>(lParam);
            window->text = text != nullptr ? text : "";
            return TRUE;
        }
        case WM_GETTEXTLENGTH: {
            Window* window = FindWindowEntry(hwnd);
            return window != nullptr ? static_cast<LRESULT>(window->text.size()) : 0;
        }
        case WM_GETTEXT: {
            Window* window = FindWindowEntry(hwnd);
            char* out = reinterpret_cast<char*>(lParam);
            if (window == nullptr || out == nullptr || wParam == 0) return 0;
            size_t n = std::min(window->text.size(), static_cast<size_t>(wParam) - 1);
            window->text.copy(out, n);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        default:
            return 0;
    }
}

BOOL DestroyWindow(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->destroying || window->desktop) return FALSE;
    window->destroying = true;
    if (window->visible) ShowWindow(hwnd, SW_HIDE);
    // Owned windows and children go first.
    std::vector<HWND> dependants;
    Windows().ForEach([&](uintptr_t value, const Window& other) {
        if (other.owner == hwnd || other.parent == hwnd) dependants.push_back(port::ToHandle<HWND>(value));
    });
    for (HWND other : dependants) DestroyWindow(other);
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    if (port::display::Current().DestroySurface != nullptr && FindWindowEntry(hwnd)->parent == nullptr)
        port::display::Current().DestroySurface(hwnd);
    KillWindowTimers(hwnd);
    port::shell::ForgetNotifyIcons(hwnd);
    ForgetWindow(hwnd);
    ForgetInputWindow(hwnd);
    RemoveFromZOrder(hwnd);
    Windows().Remove(hwnd);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->desktop) return FALSE;
    BOOL wasVisible = window->visible;
    window->visible = command != SW_HIDE;
    if (window->visible == (wasVisible != FALSE)) return wasVisible;
    if (window->visible) InvalidateRect(hwnd, nullptr, TRUE);
    SendMessageA(hwnd, WM_SHOWWINDOW, window->visible, 0);
    // Showing a top-level window activates it, unless asked not to.
    bool activate = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT;
    if ((window = FindWindowEntry(hwnd)) != nullptr && window->visible && activate && window->parent == nullptr)
        SetForegroundWindow(hwnd);
    if ((window = FindWindowEntry(hwnd)) != nullptr && window->parent == nullptr &&
        port::display::Current().SurfaceChanged != nullptr)
        port::display::Current().SurfaceChanged(hwnd);
    return wasVisible;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (FindWindowEntry(hwnd) == nullptr) return FALSE;
    return static_cast<BOOL>(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
    if (FindWindowEntry(hwnd) == nullptr || text == nullptr || maxCount <= 0) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

namespace port::testing {
size_t DefaultProcessingCount(UINT message) { return port::user::DefaultProcessingCounts()[message]; }
}  // namespace port::testing
