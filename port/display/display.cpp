// Choosing the display backend. Test programs get the headless display; the
// host program asks for a real one (SelectForProgram), and PORT_DISPLAY
// (e.g. "headless") overrides either, so tests can start the real program
// without a screen.
#include "display/display.h"

#include <cstdlib>
#include <cstring>

#include "user/window.h"

namespace port::display {
namespace {

const Backend* g_backend = nullptr;

const Backend* ByName(const char* name) {
    if (std::strcmp(name, "headless") == 0) return &Headless();
    return nullptr;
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
        g_backend = ByName(forced);
        return g_backend != nullptr ? nullptr : "unknown PORT_DISPLAY backend";
    }
    // No real display backend is built into this host yet.
    return "no X display backend is available in this build";
}

void PresentWindow(HWND hwnd) {
    user::Window* window = user::FindWindowEntry(hwnd);
    if (window == nullptr || window->parent != nullptr) return;
    if (Current().Present != nullptr) Current().Present(hwnd);
}

}  // namespace port::display
