// GetLocalTime, GetTickCount and the clocks behind them: the real ones, or
// the virtual clock a test has set in their place.
#include "kernel/clock.h"

#include <climits>
#include <ctime>

#include "kernel/wall_watch.h"

namespace port::clock {
namespace {

constexpr int64_t kUsPerSecond = 1'000'000;

Source* g_source = nullptr;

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

SYSTEMTIME ZonedLocal(int64_t wallUs) {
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

uint64_t NowUs() {
    return g_source != nullptr ? g_source->Now().monoUs : RealMonoUs();
}
uint64_t NowMs() {
    return NowUs() / 1000;
}

Reading Now() {
    if (g_source != nullptr) return g_source->Now();
    // The wall clock first: the monotonic reading is then never the older
    // one, and a moment worked out from the pair falls late rather than early.
    int64_t wall = RealWallUs();
    return Reading{wall, RealMonoUs()};
}

uint64_t WallSteps() {
    return g_source != nullptr ? g_source->WallSteps() : WallStepsSeen();
}

void WakeAt(int64_t wallUs) {
    if (g_source == nullptr) WakeAtWall(wallUs);
}

bool IsVirtual() {
    return g_source != nullptr;
}

void AdvanceTo(uint64_t ms) {
    if (g_source != nullptr) g_source->AdvanceTo(ms);
}

SYSTEMTIME LocalNow() {
    return g_source != nullptr ? g_source->LocalNow() : ZonedLocal(RealWallUs());
}

void SetSource(Source* source) {
    g_source = source;
}

}  // namespace port::clock

void GetLocalTime(LPSYSTEMTIME st) {
    if (st != nullptr) *st = port::clock::LocalNow();
}

DWORD GetTickCount(void) {
    return static_cast<DWORD>(port::clock::NowMs());
}
