// Test-facing time: the virtual clock that SetLocalTime puts in place of the
// real ones. It keeps a monotonic reading and a wall clock that tests can
// move apart, as a set clock or a resume does to the real ones.
#include <chrono>
#include <climits>

#include "kernel/clock.h"
#include "kernel/wall_watch.h"
#include "port/testing.h"

namespace port::testing {
namespace {

using namespace std::chrono;

int64_t CivilToMs(const SYSTEMTIME& st) {
    auto date = sys_days{year{st.wYear} / month{st.wMonth} / std::chrono::day{st.wDay}};
    return duration_cast<milliseconds>(date.time_since_epoch()).count() +
           ((st.wHour * 60LL + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
}

SYSTEMTIME CivilFromMs(int64_t ms) {
    // The date changes once a day: it is worked out again only then, and
    // the time of day is a few divisions by constants.
    struct Day {
        int64_t number = INT64_MIN;
        SYSTEMTIME date{};
    };
    static thread_local Day last;
    constexpr int64_t kMsPerDay = 86'400'000;
    int64_t day = ms / kMsPerDay - (ms % kMsPerDay < 0 ? 1 : 0);
    if (day != last.number) {
        auto date = sys_days{days{day}};
        year_month_day ymd{date};
        last.number = day;
        last.date = SYSTEMTIME{};
        last.date.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
        last.date.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
        last.date.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
        last.date.wDayOfWeek = static_cast<WORD>(weekday{date}.c_encoding());
    }
    SYSTEMTIME st = last.date;
    auto ofDay = static_cast<uint32_t>(ms - day * kMsPerDay);  // below a day's 86,400,000
    st.wHour = static_cast<WORD>(ofDay / 3'600'000);
    st.wMinute = static_cast<WORD>(ofDay / 60'000 % 60);
    st.wSecond = static_cast<WORD>(ofDay / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(ofDay % 1000);
    return st;
}

class VirtualClock final : public clock::Source {
  public:
    clock::Reading Now() const override {
        return clock::Reading{wallAtZeroUs + static_cast<int64_t>(nowUs), nowUs};
    }
    uint64_t WallSteps() const override { return steps; }
    SYSTEMTIME LocalNow() const override {
        int64_t wall = Now().wallUs;
        return zoned ? clock::ZonedLocal(wall)
                     : CivilFromMs(floor<milliseconds>(microseconds{wall}).count());
    }
    void AdvanceTo(uint64_t ms) override {
        if (ms * 1000 > nowUs) nowUs = ms * 1000;
    }

    uint64_t nowUs = 0;
    int64_t wallAtZeroUs = 0;  // the wall clock when nowUs was 0
    // True: the wall clock is UTC and local time comes from the process's
    // zone, as on the host. False: the wall clock reads as local time itself.
    bool zoned = false;
    uint64_t steps = 0;
};

VirtualClock g_clock;

void SetWall(const SYSTEMTIME& time, bool zoned) {
    uint64_t now = clock::IsVirtual() ? g_clock.nowUs : 0;
    g_clock.nowUs = now;
    g_clock.zoned = zoned;
    g_clock.wallAtZeroUs = CivilToMs(time) * 1000 - static_cast<int64_t>(now);
    clock::SetSource(&g_clock);
}

}  // namespace

void SetLocalTime(const SYSTEMTIME& time) {
    SetWall(time, false);
}

void SetLocalTime(int hour, int minute, int second) {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = 20;
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    SetLocalTime(st);
}

void SetUtcTime(const SYSTEMTIME& utc) {
    SetWall(utc, true);
    clock::ReloadZone();
}

void StepWallClock(int64_t milliseconds, bool told) {
    if (!clock::IsVirtual()) return;
    g_clock.wallAtZeroUs += milliseconds * 1000;
    if (told) ++g_clock.steps;
}

void AdvanceTime(DWORD milliseconds) {
    if (clock::IsVirtual()) g_clock.nowUs += static_cast<uint64_t>(milliseconds) * 1000;
}

void UseRealTime() {
    clock::SetSource(nullptr);
    g_clock = VirtualClock{};
}
bool IsTimeVirtual() {
    return clock::IsVirtual();
}

}  // namespace port::testing
