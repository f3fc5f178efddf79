// The screen's monitors, and their changes while the program runs. The
// desktop the program sees is the primary monitor, as on Windows, where the
// other monitors lie around it: RandR 1.5's monitors give it (the one marked
// primary; else the one at the root's origin; else the first), and without
// them the whole root is the desktop. A monitor added, removed or moved
// (RandR's screen-change event) or a new root size (a ConfigureNotify of the
// root) reads them anew, and a window left on no monitor comes back just
// inside the desktop.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "display/scale.h"
#include "display/x11/x11.h"
#include "user/input.h"

#ifdef PORT_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

namespace port::display::x11 {
namespace {

struct Screens {
    int rootWidth = 0, rootHeight = 0;  // the screen's pixels
    std::vector<RECT> monitors;         // the program's pixels, the desktop first
    int eventBase = -1;                 // RandR's first event; -1 without RandR 1.5
} g_screens;

RECT ToProgram(const RECT& screen) {
    int f = Factor();
    return RECT{FromScreen(screen.left, f), FromScreen(screen.top, f), FromScreen(screen.right, f),
                FromScreen(screen.bottom, f)};
}

// The monitors RandR knows, the primary one first, in the screen's pixels,
// each cut to the root (a monitor set by hand may reach past it); empty
// without RandR 1.5.
std::vector<RECT> AskMonitors() {
    std::vector<RECT> found;
#ifdef PORT_HAVE_XRANDR
    if (g_screens.eventBase < 0 || Dpy() == nullptr) return found;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(Dpy(), Root(), True, &count);
    std::ptrdiff_t marked = -1, atOrigin = -1;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = info[i];
        RECT r{std::max(m.x, 0), std::max(m.y, 0), std::min(m.x + m.width, g_screens.rootWidth),
               std::min(m.y + m.height, g_screens.rootHeight)};
        if (r.right <= r.left || r.bottom <= r.top) continue;
        auto index = static_cast<std::ptrdiff_t>(found.size());
        if (m.primary && marked < 0) marked = index;
        if (r.left == 0 && r.top == 0 && atOrigin < 0) atOrigin = index;
        found.push_back(r);
    }
    if (info != nullptr) XRRFreeMonitors(info);
    std::ptrdiff_t primary = marked >= 0 ? marked : atOrigin >= 0 ? atOrigin : 0;
    if (!found.empty()) std::rotate(found.begin(), found.begin() + primary, found.begin() + primary + 1);
#endif
    return found;
}

// Reads the monitors again; whether any of them changed.
bool ReadMonitors() {
    std::vector<RECT> screen = AskMonitors();
    if (screen.empty()) screen.push_back(RECT{0, 0, g_screens.rootWidth, g_screens.rootHeight});
    SetDesktop(screen.front());
    std::vector<RECT> monitors;
    for (const RECT& r : screen) monitors.push_back(ToProgram(r));
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    bool changed = !std::equal(monitors.begin(), monitors.end(), g_screens.monitors.begin(),
                               g_screens.monitors.end(), same);
    g_screens.monitors = std::move(monitors);
    return changed;
}

void Reread() {
    if (ReadMonitors()) user::BringBackLostWindows();
}

}  // namespace

void WatchMonitors(int rootWidth, int rootHeight) {
    g_screens.rootWidth = rootWidth;
    g_screens.rootHeight = rootHeight;
#ifdef PORT_HAVE_XRANDR
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(Dpy(), &eventBase, &errorBase) && XRRQueryVersion(Dpy(), &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        g_screens.eventBase = eventBase;
        XRRSelectInput(Dpy(), Root(), RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
#endif
    ReadMonitors();
}

bool MonitorsEvent(XEvent& event) {
#ifdef PORT_HAVE_XRANDR
    if (Dpy() == nullptr || g_screens.eventBase < 0 || event.type < g_screens.eventBase ||
        event.type > g_screens.eventBase + RRNotify)
        return false;
    XRRUpdateConfiguration(&event);
    // It may come before the root's ConfigureNotify: Xlib knows the new size now.
    g_screens.rootWidth = DisplayWidth(Dpy(), Screen());
    g_screens.rootHeight = DisplayHeight(Dpy(), Screen());
    Reread();
    return true;
#else
    (void)event;
    return false;
#endif
}

void ScreenResized(const XConfigureEvent& event) {
    g_screens.rootWidth = event.width;
    g_screens.rootHeight = event.height;
    Reread();
}

std::vector<RECT> MonitorRects() { return g_screens.monitors; }

}  // namespace port::display::x11
