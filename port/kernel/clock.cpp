// GetLocalTime, GetTickCount and the virtual clock for tests.
#include "kernel/clock.h"

#include <chrono>
#include <ctime>

#include "port/testing.h"

namespace port::clock {
namespace {

using namespace std::chrono;

struct Virtual {
    bool active = false;
    uint64_t nowMs = 0;
    int64_t baseLocalMs = 0;  // local time at nowMs == 0, ms since 1970-01-01
} g_virtual;

int64_t ToLocalMs(const SYSTEMTIME& st) {
    auto date = sys_days{year{st.wYear} / month{st.wMonth} / std::chrono::day{st.wDay}};
    return duration_cast<milliseconds>(date.time_since_epoch()).count() +
           ((st.wHour * 60LL + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
}

SYSTEMTIME FromLocalMs(int64_t ms) {
    auto tp = sys_time<milliseconds>{milliseconds{ms}};
    auto date = floor<days>(tp);
    year_month_day ymd{date};
    hh_mm_ss<milliseconds> hms{tp - date};
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    st.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    st.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    st.wDayOfWeek = static_cast<WORD>(weekday{date}.c_encoding());
    st.wHour = static_cast<WORD>(hms.hours().count());
    st.wMinute = static_cast<WORD>(hms.minutes().count());
    st.wSecond = static_cast<WORD>(hms.seconds().count());
    st.wMilliseconds = static_cast<WORD>(hms.subseconds().count());
    return st;
}

}  // namespace

uint64_t NowMs() {
    if (g_virtual.active) return g_virtual.nowMs;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsVirtual() { return g_virtual.active; }

void AdvanceTo(uint64_t ms) {
    if (g_virtual.active && ms > g_virtual.nowMs) g_virtual.nowMs = ms;
}

SYSTEMTIME LocalNow() {
    if (g_virtual.active) return FromLocalMs(g_virtual.baseLocalMs + static_cast<int64_t>(g_virtual.nowMs));
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    st.wMilliseconds = static_cast<WORD>(
        duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return st;
}

}  // namespace port::clock

void GetLocalTime(LPSYSTEMTIME st) {
    if (st != nullptr) *st = port::clock::LocalNow();
}

DWORD GetTickCount(void) { return static_cast<DWORD>(port::clock::NowMs()); }

namespace port::testing {

void SetLocalTime(const SYSTEMTIME& time) {
    auto& v = port::clock::g_virtual;
    uint64_t now = v.active ? v.nowMs : 0;
    v.active = true;
    v.nowMs = now;
    v.baseLocalMs = port::clock::ToLocalMs(time) - static_cast<int64_t>(now);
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

void AdvanceTime(DWORD milliseconds) {
    auto& v = port::clock::g_virtual;
    if (v.active) v.nowMs += milliseconds;
}

void UseRealTime() { port::clock::g_virtual = {}; }
bool IsTimeVirtual() { return port::clock::g_virtual.active; }

}  // namespace port::testing
