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

namespace {

// The windows whose `field` is `hwnd`, in the order they were made.
std::vector<HWND> Dependants(HWND hwnd, HWND Window::*field) {
    std::vector<std::pair<uint64_t, HWND>> found;
    Windows().ForEach([&](uintptr_t value, const Window& other) {
        if (other.*field == hwnd) found.emplace_back(other.serial, port::ToHandle<HWND>(value));
    });
    std::sort(found.begin(), found.end());
    std::vector<HWND> out;
    for (const auto& [serial, other] : found) out.push_back(other);
    return out;
}

// WM_DESTROY goes to the window first, its children still windows, and
// then down through its children.
void SendDestroy(HWND hwnd) {
    if (Window* window = FindWindowEntry(hwnd)) window->destroying = true;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : Dependants(hwnd, &Window::parent))
        if (FindWindowEntry(child) != nullptr) SendDestroy(child);
}

// WM_NCDESTROY goes to the children first; each window then leaves every
// table that knows it.
void FinishDestroy(HWND hwnd) {
    for (HWND child : Dependants(hwnd, &Window::parent))
        if (FindWindowEntry(child) != nullptr) FinishDestroy(child);
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return;
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    if ((window = FindWindowEntry(hwnd)) == nullptr) return;
    if (port::display::Current().DestroySurface != nullptr && window->parent == nullptr)
        port::display::Current().DestroySurface(hwnd);
    KillWindowTimers(hwnd);
    port::shell::ForgetNotifyIcons(hwnd);
    ForgetWindow(hwnd);
    ForgetInputWindow(hwnd);
    RemoveFromZOrder(hwnd);
    Windows().Remove(hwnd);
}

}  // namespace

namespace port::user {
void HideQuietly(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || !window->visible) return;
    window->visible = false;
    LoseActivation(hwnd);
    if ((window = FindWindowEntry(hwnd)) != nullptr && window->parent == nullptr &&
        port::display::Current().SurfaceChanged != nullptr)
        port::display::Current().SurfaceChanged(hwnd);
}

void DestroyRefusedWindow(HWND hwnd) {
    if (Window* window = FindWindowEntry(hwnd)) window->destroying = true;
    FinishDestroy(hwnd);
}
}  // namespace port::user

BOOL DestroyWindow(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->destroying) return FALSE;
    window->destroying = true;
    HideQuietly(hwnd);
    // Owned windows go first, whole.
    for (HWND owned : Dependants(hwnd, &Window::owner))
        if (FindWindowEntry(owned) != nullptr) DestroyWindow(owned);
    SendDestroy(hwnd);
    FinishDestroy(hwnd);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    BOOL wasVisible = window->visible;
    window->visible = command != SW_HIDE;
    if (window->visible == (wasVisible != FALSE)) return wasVisible;
    if (window->visible) InvalidateShown(hwnd);
    SendMessageA(hwnd, WM_SHOWWINDOW, window->visible, 0);
    // Showing a top-level window activates it, unless asked not to.
    bool activate = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT;
    if ((window = FindWindowEntry(hwnd)) != nullptr && window->visible && activate && window->parent == nullptr)
        SetForegroundWindow(hwnd);
    if (window != nullptr && !window->visible && window->parent == nullptr) LoseActivation(hwnd);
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
