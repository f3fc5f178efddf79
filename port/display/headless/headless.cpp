// The headless display: the screen lives in memory. Window pixels are read
// straight from the windows' surfaces; tests set the desktop size and may
// run a hook in place of each wait (headless.h). Waiting watches the
// session-end signals and the wake sources; on a virtual clock it moves time
// on instead of sleeping.
#include "display/headless/headless.h"

#include <utility>

#include "display/display.h"
#include "display/session_signals.h"
#include "display/wake_sources.h"
#include "kernel/clock.h"

namespace port::display {
namespace {

RECT g_desktop{0, 0, 1280, 1024};
std::function<void()> g_idleHook;

RECT DesktopRect() { return g_desktop; }
std::vector<RECT> MonitorRects() { return {g_desktop}; }  // one monitor, the desktop

// The session-end pipe is a wake source like the others; on a virtual clock,
// which moves time on instead of sleeping, it is read straight after.
void Wait(int timeoutMs) {
    if (g_idleHook) {
        g_idleHook();
        return;
    }
    if (clock::IsVirtual() && timeoutMs >= 0) {
        clock::AdvanceTo(clock::NowMs() + static_cast<uint64_t>(timeoutMs));
        TakeSessionSignals();
    } else {
        PollWithWakeSources(timeoutMs);
    }
}

void TakeArrived() { PollWithWakeSources(0); }

}  // namespace

const Backend& Headless() {
    static const Backend backend{
        .name = "headless",
        .DesktopRect = DesktopRect,
        .MonitorRects = MonitorRects,
        .CreateSurface = nullptr,
        .DestroySurface = nullptr,
        .SurfaceChanged = nullptr,
        .Present = nullptr,
        .Wait = Wait,
        .TakeArrived = TakeArrived,
        .NotifyIconChanged = nullptr,
        .NotifyIconRemoved = nullptr,
        .CaptureChanged = nullptr,
        .Activated = nullptr,
    };
    return backend;
}

void SetHeadlessDesktop(const RECT& rect) { g_desktop = rect; }
void SetIdleHook(std::function<void()> hook) { g_idleHook = std::move(hook); }

}  // namespace port::display
