// DefWindowProcA: the default behaviour of each message, in one place.
#include <algorithm>
#include <map>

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

namespace port::user {
std::map<UINT, size_t>& DefaultProcessingCounts() {
    static std::map<UINT, size_t> counts;
    return counts;
}
size_t DefaultProcessingCount(UINT message) { return DefaultProcessingCounts()[message]; }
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
