// A desktop that shrank (a screen unplugged, its resolution lowered) can
// leave top-level windows with no pixel on it, where nobody could reach
// them. Each such window is moved just inside the new desktop, as the
// platform does, through SetWindowPos: its owner hears of it as of any move.
#include "display/display.h"
#include "user/input.h"
#include "user/window.h"

namespace port::user {
namespace {

bool AnyPixelOn(const RECT& window, const RECT& desk) {
    return window.left < desk.right && window.right > desk.left && window.top < desk.bottom &&
           window.bottom > desk.top;
}

}  // namespace

void BringBackLostWindows() {
    RECT desktop = display::Current().DesktopRect();
    // A copy: the moves send messages, and their handlers may make or destroy windows.
    for (HWND hwnd : TopLevelWindows()) {
        const Window* window = FindWindowEntry(hwnd);
        if (window == nullptr || window->desktop || window->parent != nullptr ||
            AnyPixelOn(window->rect, desktop))
            continue;
        const RECT& r = window->rect;
        POINT inside = KeepOnDesktop(r.left, r.top, r.right - r.left, r.bottom - r.top);
        SetWindowPos(hwnd, nullptr, inside.x, inside.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace port::user
