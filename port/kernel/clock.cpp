// GetLocalTime, GetTickCount and the clocks behind them, real or virtual.
// The virtual clock keeps a monotonic reading and a wall clock that tests can
// move apart, as a set clock or a resume does to the real ones.
#include "kernel/clock.h"

#include <chrono>
#include <climits>
#include <ctime>

#include "kernel/wall_watch.h"
#include "port/testing.h"

namespace port::clock {
namespace {

using namespace std::chrono;

constexpr int64_t kUsPerSecond = 1'000'000;

struct Virtual {
    bool active = false;
    uint64_t nowUs = 0;
    int64_t wallAtZeroUs = 0;  // the wall clock when nowUs was 0
    // True: the wall clock is UTC and local time comes from the process's
    // zone, as on the host. False: the wall clock reads as local time itself.
    bool zoned = false;
    uint64_t steps = 0;
} g_virtual;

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

std::tm LocalTm(int64_t seconds) {
    auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// The local time of a second of the wall clock. localtime_r takes the C
// library's lock and searches the zone's rules on every call; a clock asks
// once a second. So each minute of the wall clock is looked up at its first
// and last second: when the zone puts those 59 seconds apart on the same
// minute of the same day at the same offset, the minute holds no change of
// offset and no leap second, and any second of it is its start plus the
// seconds since. Any other minute (a change of offset within it, a leap
// second of a "right/" zone, an offset of odd seconds as zones had before
// 1970) is looked up second by second. A zone read again starts afresh.
std::tm LocalOfSecond(int64_t seconds) {
    struct Minute {
        int64_t start = INT64_MIN;  // a multiple of 60 seconds since 1970
        uint64_t zone = 0;          // ZoneReloads() when it was looked up
        bool plain = false;
        std::tm local{};  // of `start`
    };
    static thread_local Minute minute;
    int64_t start = seconds - (seconds % 60 + 60) % 60;
    uint64_t zone = ZoneReloads();
    if (start != minute.start || zone != minute.zone) {
        minute.start = start;
        minute.zone = zone;
        minute.local = LocalTm(start);
        std::tm end = LocalTm(start + 59);
        const std::tm& first = minute.local;
        minute.plain = first.tm_sec == 0 && end.tm_sec == 59 && end.tm_min == first.tm_min &&
                       end.tm_hour == first.tm_hour && end.tm_yday == first.tm_yday &&
                       end.tm_gmtoff == first.tm_gmtoff && end.tm_isdst == first.tm_isdst;
    }
    if (!minute.plain) return LocalTm(seconds);
    std::tm local = minute.local;
    local.tm_sec = static_cast<int>(seconds - start);
    return local;
}

// The local time of a wall-clock moment in the process's zone.
SYSTEMTIME Zoned(int64_t wallUs) {
    int64_t seconds = wallUs / kUsPerSecond - (wallUs % kUsPerSecond < 0 ? 1 : 0);
    std::tm local = LocalOfSecond(seconds);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    st.wMilliseconds = static_cast<WORD>((wallUs - seconds * kUsPerSecond) / 1000);
    return st;
}

int64_t Microseconds(const timespec& ts) {
    return ts.tv_sec * kUsPerSecond + ts.tv_nsec / 1000;
}

uint64_t RealMonoUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(Microseconds(ts));
}

int64_t RealWallUs() {
    WatchWallClockAndZone();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return Microseconds(ts);
}

}  // namespace

uint64_t NowUs() {
    return g_virtual.active ? g_virtual.nowUs : RealMonoUs();
}
uint64_t NowMs() {
    return NowUs() / 1000;
}

Reading Now() {
    if (g_virtual.active)
        return Reading{g_virtual.wallAtZeroUs + static_cast<int64_t>(g_virtual.nowUs),
                       g_virtual.nowUs};
    // The wall clock first: the monotonic reading is then never the older
    // one, and a moment worked out from the pair falls late rather than early.
    int64_t wall = RealWallUs();
    return Reading{wall, RealMonoUs()};
}

uint64_t WallSteps() {
    return g_virtual.active ? g_virtual.steps : WallStepsSeen();
}

void WakeAt(int64_t wallUs) {
    if (!g_virtual.active) WakeAtWall(wallUs);
}

bool IsVirtual() {
    return g_virtual.active;
}

void AdvanceTo(uint64_t ms) {
    if (g_virtual.active && ms * 1000 > g_virtual.nowUs) g_virtual.nowUs = ms * 1000;
}

SYSTEMTIME LocalNow() {
    if (!g_virtual.active) return Zoned(RealWallUs());
    int64_t wall = Now().wallUs;
    return g_virtual.zoned ? Zoned(wall)
                           : CivilFromMs(floor<milliseconds>(microseconds{wall}).count());
}

}  // namespace port::clock

void GetLocalTime(LPSYSTEMTIME st) {
    if (st != nullptr) *st = port::clock::LocalNow();
}

DWORD GetTickCount(void) {
    return static_cast<DWORD>(port::clock::NowMs());
}

namespace port::testing {

namespace {

void SetWall(const SYSTEMTIME& time, bool zoned) {
    auto& v = port::clock::g_virtual;
    uint64_t now = v.active ? v.nowUs : 0;
    v.active = true;
    v.nowUs = now;
    v.zoned = zoned;
    v.wallAtZeroUs = port::clock::CivilToMs(time) * 1000 - static_cast<int64_t>(now);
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
    port::clock::ReloadZone();
}

void StepWallClock(int64_t milliseconds, bool told) {
    auto& v = port::clock::g_virtual;
    if (!v.active) return;
    v.wallAtZeroUs += milliseconds * 1000;
    if (told) ++v.steps;
}

void AdvanceTime(DWORD milliseconds) {
    auto& v = port::clock::g_virtual;
    if (v.active) v.nowUs += static_cast<uint64_t>(milliseconds) * 1000;
}

void UseRealTime() {
    port::clock::g_virtual = {};
}
bool IsTimeVirtual() {
    return port::clock::g_virtual.active;
}

}  // namespace port::testing
