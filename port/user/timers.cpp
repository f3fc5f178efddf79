// SetTimer and KillTimer.
#include "user/timers.h"

#include <algorithm>
#include <vector>

#include "kernel/clock.h"
#include "kernel/faults.h"
#include "user/window.h"

namespace port::user {
namespace {

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
};

std::vector<Timer>& Timers() {
    static std::vector<Timer> timers;
    return timers;
}

constexpr UINT kMinimumElapse = 10;  // as USER_TIMER_MINIMUM
constexpr UINT kMaximumElapse = 0x7FFFFFFF;

}  // namespace

bool TakeDueTimer(uint64_t now, MSG& msg) {
    auto& timers = Timers();
    auto due = std::min_element(timers.begin(), timers.end(),
                                [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due == timers.end() || due->due > now) return false;
    due->due = now + due->elapse;
    msg = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc),
              static_cast<DWORD>(now), POINT{0, 0}};
    return true;
}

std::optional<uint64_t> NextTimerDue() {
    std::optional<uint64_t> next;
    for (const Timer& t : Timers())
        if (!next || t.due < *next) next = t.due;
    return next;
}

void KillWindowTimers(HWND hwnd) {
    auto& timers = Timers();
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

bool IsTimerCallback(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    return proc != nullptr && std::any_of(Timers().begin(), Timers().end(), [&](const Timer& t) {
               return t.hwnd == hwnd && t.id == id && t.proc == proc;
           });
}

size_t LiveTimers() { return Timers().size(); }

}  // namespace port::user

using namespace port::user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    // Thread timers (no window) are not used by the program.
    if (FindWindowEntry(hwnd) == nullptr || port::ShouldFail("SetTimer")) return 0;
    elapse = std::clamp(elapse, kMinimumElapse, kMaximumElapse);
    uint64_t due = port::clock::NowMs() + elapse;
    for (Timer& t : Timers()) {
        if (t.hwnd == hwnd && t.id == id) {
            t = Timer{hwnd, id, elapse, proc, due};
            return id != 0 ? id : 1;
        }
    }
    Timers().push_back(Timer{hwnd, id, elapse, proc, due});
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (port::ShouldFail("KillTimer")) return FALSE;
    auto& timers = Timers();
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}
