// The headless display: the screen lives in memory. Window pixels are read
// straight from the windows' surfaces; tests set the desktop size and inject
// input through port/testing.h.
#include <chrono>
#include <thread>

#include "display/display.h"
#include "kernel/clock.h"

namespace port::display {
namespace {

RECT g_desktop{0, 0, 1280, 1024};

RECT DesktopRect() { return g_desktop; }

void Wait(int timeoutMs) {
    if (timeoutMs < 0) timeoutMs = 1000;
    if (clock::IsVirtual()) {
        clock::AdvanceTo(clock::NowMs() + static_cast<uint64_t>(timeoutMs));
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

}  // namespace

const Backend& Headless() {
    static const Backend backend{
        .name = "headless",
        .DesktopRect = DesktopRect,
        .CreateSurface = nullptr,
        .DestroySurface = nullptr,
        .SurfaceChanged = nullptr,
        .Present = nullptr,
        .Wait = Wait,
    };
    return backend;
}

void SetHeadlessDesktop(const RECT& rect) { g_desktop = rect; }

}  // namespace port::display
