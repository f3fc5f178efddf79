// Sent messages, default processing and the end of a window's life.
#include <vector>

#include "display/display.h"
#include "user/window.h"

using namespace port::user;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->proc == nullptr) return 0;
    return window->proc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)wParam;
    (void)lParam;
    switch (msg) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            return 0;
    }
}

BOOL DestroyWindow(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->destroying) return FALSE;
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
    if (port::display::Current().DestroySurface != nullptr && window->parent == nullptr)
        port::display::Current().DestroySurface(hwnd);
    Windows().Remove(hwnd);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return FALSE;
    BOOL wasVisible = window->visible;
    window->visible = command != SW_HIDE;
    if (window->visible && !wasVisible) {
        window->update = RECT{0, 0, window->surface.width, window->surface.height};
        window->eraseOnPaint = true;
    }
    if (window->parent == nullptr && port::display::Current().SurfaceChanged != nullptr)
        port::display::Current().SurfaceChanged(hwnd);
    return wasVisible;
}
