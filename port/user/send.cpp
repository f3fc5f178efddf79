// Sent messages, showing windows and their texts.
#include "display/display.h"
#include "user/input.h"
#include "user/window.h"

using namespace port::user;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->proc == nullptr) return 0;
    return window->proc(hwnd, msg, wParam, lParam);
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
    else InvalidateUncovered(hwnd);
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
