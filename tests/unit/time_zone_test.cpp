// Local time through the zone: ticks across daylight-saving changes, local
// midnights and year ends on the virtual wall clock (Debian's tzdata zone
// files), and a zone file replaced under a running timer on the real clock.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/wall_watch.h"
#include "port/testing.h"
#include "support/civil_time.h"

namespace {

namespace fs = std::filesystem;

const std::string kZones = "/usr/share/zoneinfo";

std::vector<SYSTEMTIME> g_seen;
// Called in WM_TIMER after the time is read, while the loop is not waiting.
void (*g_onTick)() = nullptr;

LRESULT CALLBACK ReadingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_TIMER) return DefWindowProcA(hwnd, msg, wParam, lParam);
    SYSTEMTIME st;
    GetLocalTime(&st);
    g_seen.push_back(st);
    if (g_onTick != nullptr) g_onTick();
    return 0;
}

HWND MakeTickingWindow() {
    g_seen.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = ReadingProc;
    wc.lpszClassName = "ZoneTestClass";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "ZoneTestClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
    SetTimer(hwnd, 1, 1000, nullptr);
    return hwnd;
}

void RunTicks(size_t count) {
    size_t until = g_seen.size() + count;
    MSG msg;
    while (g_seen.size() < until && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
}

using support::CivilTime;
using support::Show;

struct Crossing {
    const char* zone;
    CivilTime utc;                    // the wall clock when the timer is set
    std::vector<CivilTime> expected;  // local time at the next ticks
};

// Day of week: 0 Sunday.
const Crossing kCrossings[] = {
    // Spring forward in Europe: 01:59:59 is followed by 03:00:00.
    {"Europe/Paris",
     {2026, 3, 29, 0, 0, 59, 57},
     {{2026, 3, 29, 0, 1, 59, 58},
      {2026, 3, 29, 0, 1, 59, 59},
      {2026, 3, 29, 0, 3, 0, 0},
      {2026, 3, 29, 0, 3, 0, 1}}},
    // Fall back: 02:59:59 summer time, then 02:00:00 winter time.
    {"Europe/Paris",
     {2026, 10, 25, 0, 0, 59, 58},
     {{2026, 10, 25, 0, 2, 59, 59}, {2026, 10, 25, 0, 2, 0, 0}, {2026, 10, 25, 0, 2, 0, 1}}},
    // Forward across local midnight: Saturday 23:59:59, Sunday 01:00:00.
    {"America/Santiago",
     {2026, 9, 6, 0, 3, 59, 58},
     {{2026, 9, 5, 6, 23, 59, 59}, {2026, 9, 6, 0, 1, 0, 0}, {2026, 9, 6, 0, 1, 0, 1}}},
    // Back from Sunday's midnight to Saturday 23:00.
    {"America/Santiago",
     {2026, 4, 5, 0, 2, 59, 58},
     {{2026, 4, 4, 6, 23, 59, 59}, {2026, 4, 4, 6, 23, 0, 0}}},
    // A half-hour change.
    {"Australia/Lord_Howe",
     {2026, 4, 4, 6, 14, 59, 58},
     {{2026, 4, 5, 0, 1, 59, 59}, {2026, 4, 5, 0, 1, 30, 0}}},
    // The year ends at local midnight, hours before it does in UTC.
    {"Asia/Tokyo",
     {2026, 12, 31, 4, 14, 59, 58},
     {{2026, 12, 31, 4, 23, 59, 59}, {2027, 1, 1, 5, 0, 0, 0}, {2027, 1, 1, 5, 0, 0, 1}}},
    // ... and in summer time, south of the equator.
    {"Australia/Sydney",
     {2026, 12, 31, 4, 12, 59, 58},
     {{2026, 12, 31, 4, 23, 59, 59}, {2027, 1, 1, 5, 0, 0, 0}}},
    // West of Greenwich the UTC year has already turned.
    {"America/New_York",
     {2027, 1, 1, 5, 4, 59, 58},
     {{2026, 12, 31, 4, 23, 59, 59}, {2027, 1, 1, 5, 0, 0, 0}}},
};

class TimeZoneCrossing : public ::testing::TestWithParam<Crossing> {};

TEST_P(TimeZoneCrossing, EachTickShowsTheZonesTimeOfThatSecond) {
    const Crossing& c = GetParam();
    std::string file = kZones + "/" + c.zone;
    if (!fs::exists(file)) GTEST_SKIP() << file << " is missing (Debian's tzdata)";
    setenv("TZ", file.c_str(), 1);
    port::testing::SetUtcTime(support::ToSystemTime(c.utc));
    HWND hwnd = MakeTickingWindow();
    RunTicks(c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(Show(g_seen[i]), Show(c.expected[i])) << "tick " << i;
        EXPECT_EQ(g_seen[i].wMilliseconds, 0) << "tick " << i;
    }
    DestroyWindow(hwnd);
}

void PrintTo(const Crossing& c, std::ostream* out) {
    *out << c.zone << " from " << Show(c.utc) << " UTC";
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneCrossing, ::testing::ValuesIn(kCrossings));

// --- Every second of the zone, read as a clock reads it ---------------------

// GetLocalTime, read mid-second every second for five minutes around a
// change of the zone, against the C library's own answer for each second:
// changes of offset on the hour and on the half hour, one at an odd second
// of UTC with an offset of odd seconds (Amsterdam, 1930), and a leap second
// of a "right/" zone.
struct Sweep {
    const char* zone;
    CivilTime utc;  // the start of the five minutes
};

const Sweep kSweeps[] = {
    {"Europe/Paris", {2026, 3, 29, 0, 0, 57, 30}},
    {"Europe/Paris", {2026, 10, 25, 0, 0, 57, 30}},
    {"Australia/Lord_Howe", {2026, 4, 4, 6, 14, 57, 30}},
    {"Europe/Amsterdam", {1930, 5, 15, 4, 1, 38, 0}},
    {"right/Europe/Paris", {2016, 12, 31, 6, 23, 58, 0}},
};

void CheckEverySecond(const std::string& file, const CivilTime& from) {
    setenv("TZ", file.c_str(), 1);
    SYSTEMTIME start = support::ToSystemTime(from);
    start.wMilliseconds = 500;
    port::testing::SetUtcTime(start);
    // Seconds since 1970 as the wall clock counts them (timegm would count
    // the leap seconds of a "right/" zone).
    using namespace std::chrono;
    auto day = sys_days{year{from.year} / from.month / from.day};
    auto first = static_cast<std::time_t>(
        (day + hours{from.hour} + minutes{from.minute} + seconds{from.second})
            .time_since_epoch()
            .count());
    for (int i = 0; i < 300; ++i) {
        std::time_t t = first + i;
        std::tm want{};
        localtime_r(&t, &want);
        SYSTEMTIME got;
        GetLocalTime(&got);
        ASSERT_EQ(Show(got), Show(CivilTime{want.tm_year + 1900, want.tm_mon + 1, want.tm_mday,
                                            want.tm_wday, want.tm_hour, want.tm_min,
                                            want.tm_sec, 500}))
            << "second " << i;
        port::testing::AdvanceTime(1000);
    }
    port::testing::UseRealTime();
}

class ZoneSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(ZoneSweep, EverySecondReadsAsTheZoneHasIt) {
    const Sweep& s = GetParam();
    std::string file = kZones + "/" + s.zone;
    if (!fs::exists(file)) GTEST_SKIP() << file << " is missing (Debian's tzdata)";
    CheckEverySecond(file, s.utc);
}

// No zone of tzdata changes its offset in the middle of a minute of UTC
// between two offsets of whole minutes; a zone made for it with zic does.
TEST(ZoneSweepMade, AChangeOfOffsetWithinAMinuteIsReadAtItsSecond) {
    char pattern[] = "/tmp/quorvane-zic-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    std::FILE* source = std::fopen((dir + "/odd.zi").c_str(), "w");
    ASSERT_NE(source, nullptr);
    std::fputs("Zone\tTest/Odd\t0\t-\tUTC\t2026 Mar 29 1:00:30u\n\t\t1:00\t-\tODD\n", source);
    std::fclose(source);
    std::string zic = "zic -d " + dir + " " + dir + "/odd.zi";
    if (std::system(zic.c_str()) != 0) {
        fs::remove_all(dir);
        GTEST_SKIP() << "zic (libc-bin) cannot make the zone";
    }
    CheckEverySecond(dir + "/Test/Odd", CivilTime{2026, 3, 29, 0, 0, 58, 0});
    fs::remove_all(dir);
}

void PrintTo(const Sweep& s, std::ostream* out) {
    *out << s.zone << " from " << Show(s.utc) << " UTC";
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneSweep, ::testing::ValuesIn(kSweeps));

// --- The zone file replaced while the clock runs (real time) --------------

int WholeSecondsOfDay(const SYSTEMTIME& st) {
    return (st.wHour * 60 + st.wMinute) * 60 + st.wSecond;
}

// Local minus UTC, in hours, of a reading taken now.
int OffsetHours(const SYSTEMTIME& local) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    int diff = WholeSecondsOfDay(local) - ((utc.tm_hour * 60 + utc.tm_min) * 60 + utc.tm_sec);
    diff = ((diff % 86400) + 86400 + 43200) % 86400 - 43200;  // -12 h .. +12 h
    return static_cast<int>(std::lround(diff / 3600.0));
}

class ZoneReplaced : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* zone : {"Etc/GMT-3", "Etc/GMT+5", "Etc/GMT-9"})
            if (!fs::exists(kZones + "/" + zone))
                GTEST_SKIP() << zone << " is missing (Debian's tzdata)";
        char pattern[] = "/tmp/quorvane-zone-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ + "/zones");
        for (const char* name : {"GMT-3", "GMT+5", "GMT-9"})
            fs::copy_file(kZones + "/Etc/" + name, dir_ + "/zones/" + name);
    }
    void TearDown() override {
        g_onTick = nullptr;
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    // Puts `from` in place at `to` in one rename, as package managers and
    // timedatectl do.
    static void Replace(const std::string& from, const std::string& to) {
        ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from;
    }
    // Two ticks: the first in the first zone, the second after `change`.
    void Check(const std::string& tz, void (*change)(), int before, int after) {
        setenv("TZ", tz.c_str(), 1);
        port::clock::ReloadZone();
        HWND hwnd = MakeTickingWindow();
        RunTicks(1);
        EXPECT_EQ(OffsetHours(g_seen.back()), before);
        g_onTick = change;  // just after the next tick: the loop then waits
        RunTicks(1);
        g_onTick = nullptr;
        RunTicks(1);
        EXPECT_EQ(OffsetHours(g_seen.back()), after) << "the tick after the change";
        DestroyWindow(hwnd);
    }
    static std::string dir_;
};
std::string ZoneReplaced::dir_;

TEST_F(ZoneReplaced, AZoneFileReplacedByRenameIsReadAgain) {
    fs::copy_file(dir_ + "/zones/GMT-3", dir_ + "/zone");
    Check(
        dir_ + "/zone", [] { Replace(dir_ + "/zones/GMT+5", dir_ + "/zone"); }, 3, -5);
}

TEST_F(ZoneReplaced, ALinkSetToAnotherZoneIsFollowed) {
    fs::create_symlink(dir_ + "/zones/GMT-3", dir_ + "/localtime");
    Check(
        ":" + dir_ + "/localtime",
        [] {
            fs::create_symlink(dir_ + "/zones/GMT-9", dir_ + "/localtime.new");
            Replace(dir_ + "/localtime.new", dir_ + "/localtime");
        },
        3, 9);
}

TEST_F(ZoneReplaced, TheFileALinkLeadsToIsWatchedToo) {
    fs::create_symlink(dir_ + "/zones/GMT-3", dir_ + "/localtime");
    Check(
        dir_ + "/localtime", [] { Replace(dir_ + "/zones/GMT+5", dir_ + "/zones/GMT-3"); }, 3, -5);
}

}  // namespace
