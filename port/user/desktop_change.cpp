// The monitors as the window code sees them. A popup opens on the monitor
// of its point (MonitorAt). Monitors that changed (one unplugged, a
// resolution lowered) can leave top-level windows with no pixel on any
// monitor, where nobody could reach them. Each such window is moved just
// inside the desktop (the primary monitor), as the platform does, through
// SetWindowPos: its owner hears of it as of any move. A window on another
// monitor stays where it is.
#include <algorithm>
#include <vector>

#include "display/display.h"
#include "user/input.h"
#include "user/rects.h"
#include "user/window.h"

namespace port::user {
namespace {

bool OnSomeMonitor(const RECT& window, const std::vector<RECT>& monitors) {
    return std::any_of(monitors.begin(), monitors.end(),
                       [&](const RECT& monitor) { return Overlap(window, monitor); });
}

// The desktop first.
std::vector<RECT> Monitors() {
    const display::Backend& backend = display::Current();
    std::vector<RECT> monitors;
    if (backend.MonitorRects != nullptr) monitors = backend.MonitorRects();
    if (monitors.empty()) monitors.push_back(backend.DesktopRect());
    return monitors;
}

}  // namespace

RECT MonitorAt(POINT screen) {
    std::vector<RECT> monitors = Monitors();
    auto holding = std::find_if(monitors.begin(), monitors.end(),
                                [&](const RECT& monitor) { return Contains(monitor, screen); });
    return holding != monitors.end() ? *holding : monitors.front();
}

void BringBackLostWindows() {
    std::vector<RECT> monitors = Monitors();
    // A copy: the moves send messages, and their handlers may make or destroy windows.
    for (HWND hwnd : TopLevelWindows()) {
        const Window* window = FindWindowEntry(hwnd);
        if (window == nullptr || window->desktop || window->parent != nullptr ||
            OnSomeMonitor(window->rect, monitors))
            continue;
        const RECT& r = window->rect;
        POINT inside = KeepOnDesktop(r.left, r.top, r.right - r.left, r.bottom - r.top);
        SetWindowPos(hwnd, nullptr, inside.x, inside.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace port::user
