// SetTimer and KillTimer, and the rule for when each timer is due.
//
// A timer keeps its schedule: an expiry follows from the one before, not
// from when its message was taken, and periods missed while the thread was
// busy are dropped, never queued (a timer stands for one WM_TIMER at most,
// made when it is taken, as on Windows).
//
// A timer whose elapse is a whole number of seconds, k, keeps to the wall
// clock's seconds: it expires just after a second of CLOCK_REALTIME begins,
// so that a clock drawing the time at each tick changes its second with the
// true one.
//  - First expiry: the start of the k-th wall-clock second after the one
//    SetTimer is called in. That is the elapse less however far into its
//    second the call came: never later than the elapse, never sooner than
//    the elapse less a second. A clock that shows second S when it sets the
//    timer shows S + k at its first tick, whatever the phase of the start:
//    nothing skipped, nothing shown twice. (Waiting at least half the elapse
//    would, for a 1 s timer set in the second half of a second, go from S
//    to S + 2.)
//  - Then: the first second strictly after the moment the message is taken
//    that lies on the timer's grid (every k-th second from the first
//    expiry). That is the schedule with missed periods dropped, counted on
//    the wall clock itself, so it cannot drift.
//  - When the wall clock is set (date -s, an NTP step, a resume), such
//    timers fall due at once: the next tick shows the new time, and the rule
//    above puts the one after on the second again. A set that the layer is
//    not told of is mended the same way one tick later.
// Other elapses keep plain periodic semantics on the monotonic clock.
#include "user/timers.h"

#include <algorithm>
#include <vector>

#include "kernel/clock.h"
#include "kernel/faults.h"
#include "user/window.h"

namespace port::user {
namespace {

constexpr int64_t kUsPerSecond = 1'000'000;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;  // monotonic microseconds
    // Whole-second timers: expiries fall on the seconds s (since 1970) with
    // s mod (elapse / 1000) == grid. -1 for every other timer.
    int64_t grid;
    int64_t wallDue;  // whole-second timers: the next expiry on the wall clock, µs
};

std::vector<Timer>& Timers() {
    static std::vector<Timer> timers;
    return timers;
}

uint64_t g_wallSteps = 0;  // the wall clock's sets already followed

constexpr UINT kMinimumElapse = 10;  // as USER_TIMER_MINIMUM
constexpr UINT kMaximumElapse = 0x7FFFFFFF;

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}
int64_t Mod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

bool OnTheSecond(UINT elapse) {
    return elapse % 1000 == 0;
}
int64_t Seconds(UINT elapse) {
    return elapse / 1000;
}

// The monotonic moment at which the wall clock reaches `second`.
uint64_t MonoAt(const clock::Reading& now, int64_t second) {
    int64_t ahead = second * kUsPerSecond - now.wallUs;
    return ahead > 0 ? now.monoUs + static_cast<uint64_t>(ahead) : now.monoUs;
}

// The first second strictly after `now` on the timer's grid.
int64_t NextOnGrid(const clock::Reading& now, const Timer& t) {
    int64_t next = FloorDiv(now.wallUs, kUsPerSecond) + 1;
    return next + Mod(t.grid - next, Seconds(t.elapse));
}

void ScheduleAt(Timer& t, const clock::Reading& now, int64_t second) {
    t.wallDue = second * kUsPerSecond;
    t.due = MonoAt(now, second);
}

// Due once the monotonic clock reaches the expiry, or, for a whole-second
// timer, once the wall clock does: woken by the wall clock itself, a tick is
// taken at its second and not a rounded millisecond later.
bool IsDue(const Timer& t, uint64_t now, int64_t wallNow) {
    return t.due <= now || (t.grid >= 0 && t.wallDue <= wallNow);
}

void Reschedule(Timer& t, uint64_t now) {
    if (t.grid >= 0) {
        clock::Reading reading = clock::Now();
        ScheduleAt(t, reading, NextOnGrid(reading, t));
        return;
    }
    uint64_t period = uint64_t{t.elapse} * 1000;
    uint64_t missed = now > t.due ? (now - t.due) / period : 0;
    t.due += (missed + 1) * period;
}

// After a set of the wall clock, the whole-second timers are due at once.
void FollowWallSteps(uint64_t now) {
    uint64_t steps = clock::WallSteps();
    if (steps == g_wallSteps) return;
    g_wallSteps = steps;
    for (Timer& t : Timers())
        if (t.grid >= 0) t.due = now;
}

bool Passes(const Timer& t, const MessageFilter& filter) {
    return filter.All() || filter.Matches(t.hwnd, WM_TIMER);
}

Timer* Earliest(const MessageFilter& filter) {
    Timer* earliest = nullptr;
    for (Timer& t : Timers())
        if (Passes(t, filter) && (earliest == nullptr || t.due < earliest->due)) earliest = &t;
    return earliest;
}

// The earliest timer due at `now` that the filter lets through, or null.
Timer* EarliestDue(uint64_t now, const MessageFilter& filter) {
    FollowWallSteps(now);
    auto& timers = Timers();
    if (timers.empty()) return nullptr;
    int64_t wallNow = clock::Now().wallUs;
    Timer* due = nullptr;
    for (Timer& t : timers)
        if (IsDue(t, now, wallNow) && (due == nullptr || t.due < due->due) && Passes(t, filter)) due = &t;
    return due;
}

}  // namespace

bool AnyTimerDue(uint64_t now, const MessageFilter& filter) { return EarliestDue(now, filter) != nullptr; }

bool TakeDueTimer(uint64_t now, MSG& msg, const MessageFilter& filter, bool remove) {
    Timer* due = EarliestDue(now, filter);
    if (due == nullptr) return false;
    if (remove) Reschedule(*due, now);
    msg = MSG{due->hwnd,
              WM_TIMER,
              due->id,
              reinterpret_cast<LPARAM>(due->proc),
              static_cast<DWORD>(now / 1000),
              POINT{0, 0}};
    return true;
}

int MsUntilNextTimer(uint64_t now, const MessageFilter& filter) {
    const Timer* next = Earliest(filter);
    if (next == nullptr) return -1;
    uint64_t wait = next->due > now ? next->due - now : 0;
    // A whole-second timer may come due sooner by the wall clock, which a
    // set can have moved on: the wait ends then, woken by the clock itself.
    int64_t wallNow = clock::Now().wallUs;
    const Timer* byWall = nullptr;
    for (const Timer& t : Timers()) {
        if (t.grid < 0 || !Passes(t, filter)) continue;
        uint64_t until = t.wallDue > wallNow ? static_cast<uint64_t>(t.wallDue - wallNow) : 0;
        if (until <= wait) wait = until, byWall = &t;
    }
    if (wait == 0) return 0;
    if (byWall != nullptr) clock::WakeAt(byWall->wallDue);
    // Rounded up: a wait that ends early would find nothing due and wait again.
    return static_cast<int>(std::min<uint64_t>((wait + 999) / 1000, 0x7FFFFFFF));
}

void KillWindowTimers(HWND hwnd) {
    auto& timers = Timers();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

bool IsTimerCallback(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    return proc != nullptr && std::any_of(Timers().begin(), Timers().end(), [&](const Timer& t) {
               return t.hwnd == hwnd && t.id == id && t.proc == proc;
           });
}

size_t LiveTimers() {
    return Timers().size();
}

}  // namespace port::user

using namespace port::user;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd != nullptr && FindWindowEntry(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (hwnd == nullptr) {
        // A thread timer: the layer chooses its id, unless `id` is one of
        // them already, which is set again.
        static UINT_PTR lastThreadId = 0x7FFF;
        bool known = id != 0 && std::any_of(Timers().begin(), Timers().end(),
                                            [&](const Timer& t) { return t.hwnd == nullptr && t.id == id; });
        if (!known) id = ++lastThreadId;
    }
    if (port::ShouldFail("SetTimer")) return 0;
    elapse = std::clamp(elapse, kMinimumElapse, kMaximumElapse);
    FollowWallSteps(
        port::clock::NowUs());  // so that the new timer is not taken for one set before it
    Timer timer{hwnd, id, elapse, proc, 0, -1, 0};
    if (OnTheSecond(elapse)) {
        port::clock::Reading now = port::clock::Now();
        int64_t first = FloorDiv(now.wallUs, kUsPerSecond) + Seconds(elapse);
        timer.grid = Mod(first, Seconds(elapse));
        ScheduleAt(timer, now, first);
    } else {
        timer.due = port::clock::NowUs() + uint64_t{elapse} * 1000;
    }
    auto& timers = Timers();
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != timers.end())
        *it = timer;  // a restart: the schedule begins again from now
    else
        timers.push_back(timer);
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (port::ShouldFail("KillTimer")) return FALSE;
    auto& timers = Timers();
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}
