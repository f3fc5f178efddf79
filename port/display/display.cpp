// Choosing the display backend. Test programs get the headless display; the
// host program asks for a real one (SelectForProgram), and PORT_DISPLAY
// ("headless" or "x11") overrides either, so tests can start the real
// program without a screen.
#include "display/display.h"

#include <cstdlib>
#include <cstring>

#include "user/window.h"

namespace port::display {
namespace {

const Backend* g_backend = nullptr;

const Backend* ByName(const char* name) {
    if (std::strcmp(name, "headless") == 0) return &Headless();
#ifdef PORT_HAVE_X11
    if (std::strcmp(name, "x11") == 0) return &X11();
#endif
    return nullptr;
}

// The X display, when one is reachable.
const char* SelectX11() {
#ifdef PORT_HAVE_X11
    if (const char* problem = ConnectX11()) return problem;
    g_backend = &X11();
    return nullptr;
#else
    return "no X display: this build has no X11 support";
#endif
}

}  // namespace

const Backend& Current() {
    if (g_backend == nullptr) {
        const char* forced = std::getenv("PORT_DISPLAY");
        g_backend = forced != nullptr ? ByName(forced) : nullptr;
        if (g_backend == nullptr) g_backend = &Headless();
    }
    return *g_backend;
}

const char* SelectForProgram() {
    if (const char* forced = std::getenv("PORT_DISPLAY")) {
        const Backend* backend = ByName(forced);
        if (backend == nullptr) return "unknown PORT_DISPLAY backend";
        if (backend != &Headless()) return SelectX11();
        g_backend = backend;
        return nullptr;
    }
    return SelectX11();
}

// A child is shown within its top-level window, so that window's picture
// changed, unless the child or a window between them is hidden.
void PresentWindow(HWND hwnd) {
    user::Window* window = user::FindWindowEntry(hwnd);
    for (int depth = 0; window != nullptr && window->parent != nullptr; ++depth) {
        if (!window->visible || depth >= 64) return;
        hwnd = window->parent;
        window = user::FindWindowEntry(hwnd);
    }
    if (window != nullptr && Current().Present != nullptr) Current().Present(hwnd);
}

}  // namespace port::display
