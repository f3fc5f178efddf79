// The timer rule on the layer's virtual clocks: schedules that do not drift
// however long a tick takes, missed periods dropped, SetTimer restarting,
// whole-second timers on the wall clock's second from any start phase, and
// a wall clock set forward or back under a running timer.
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include "display/wake_sources.h"

#include "port/testing.h"
#include "support/civil_time.h"

namespace {

struct Tick {
    UINT_PTR id;
    DWORD tickCount;  // the monotonic clock, ms
    SYSTEMTIME local;
};

std::vector<Tick> g_ticks;
DWORD g_work = 0;  // how long each WM_TIMER takes to handle, ms

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        Tick tick{wParam, GetTickCount(), {}};
        GetLocalTime(&tick.local);
        g_ticks.push_back(tick);
        port::testing::AdvanceTime(g_work);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Seconds since midnight, with the milliseconds.
double SecondOfDay(const SYSTEMTIME& st) {
    return (st.wHour * 60 + st.wMinute) * 60 + st.wSecond + st.wMilliseconds / 1000.0;
}
int WholeSecondOfDay(const SYSTEMTIME& st) {
    return (st.wHour * 60 + st.wMinute) * 60 + st.wSecond;
}

SYSTEMTIME At(int hour, int minute, int second, int ms) {
    return support::ToSystemTime({2026, 12, 20, 0, hour, minute, second, ms});
}

class TimerSchedule : public ::testing::Test {
  protected:
    void SetUp() override {
        g_ticks.clear();
        g_work = 0;
        port::testing::SetLocalTime(At(10, 8, 0, 0));
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "TimerScheduleClass";
        RegisterClassA(&wc);
        hwnd_ = CreateWindowExA(0, "TimerScheduleClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
    }
    void TearDown() override { DestroyWindow(hwnd_); }

    // Runs the message loop, waiting on the virtual clock, until `count`
    // more WM_TIMERs have been handled.
    void RunTicks(size_t count) {
        size_t until = g_ticks.size() + count;
        MSG msg;
        while (g_ticks.size() < until && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    }
    // Handles what is ready now without waiting; how many ticks that was.
    size_t TicksReadyNow() {
        size_t before = g_ticks.size();
        port::testing::RunUntilIdle();
        return g_ticks.size() - before;
    }

    HWND hwnd_ = nullptr;
};

TEST_F(TimerSchedule, AnHourOfSecondTicksStaysOnTheSecondHoweverLongEachTakes) {
    for (DWORD work : {0u, 1u, 37u, 400u, 999u}) {
        SCOPED_TRACE(work);
        g_ticks.clear();
        g_work = work;
        port::testing::SetLocalTime(At(10, 8, 0, 0));
        DWORD start = GetTickCount();
        ASSERT_NE(SetTimer(hwnd_, 1, 1000, nullptr), 0u);
        RunTicks(3600);
        for (size_t i = 0; i < g_ticks.size(); ++i) {
            ASSERT_EQ(g_ticks[i].local.wMilliseconds, 0) << "tick " << i;
            ASSERT_EQ(WholeSecondOfDay(g_ticks[i].local),
                      10 * 3600 + 8 * 60 + 1 + static_cast<int>(i))
                << "tick " << i;
        }
        EXPECT_EQ(g_ticks.back().tickCount - start, 3600000u);
        KillTimer(hwnd_, 1);
    }
}

TEST_F(TimerSchedule, OtherPeriodsKeepTheirScheduleHoweverLongEachTakes) {
    for (UINT elapse : {10u, 250u, 1500u, 2500u}) {
        SCOPED_TRACE(elapse);
        g_ticks.clear();
        g_work = elapse / 3;
        DWORD start = GetTickCount();
        ASSERT_NE(SetTimer(hwnd_, 2, elapse, nullptr), 0u);
        RunTicks(500);
        for (size_t i = 0; i < g_ticks.size(); ++i)
            ASSERT_EQ(g_ticks[i].tickCount - start, elapse * (i + 1)) << "tick " << i;
        KillTimer(hwnd_, 2);
    }
}

// What the display has received meanwhile (here a wake source's descriptor
// made readable) is taken in before the next tick of a timer that is always
// due, because each of its ticks takes longer than its period.
size_t g_ticksAtArrival = 0;
int g_arrivalFd = -1;
void OnArrival() {
    char byte = 0;
    EXPECT_EQ(read(g_arrivalFd, &byte, 1), 1);
    g_ticksAtArrival = g_ticks.size();
}

TEST_F(TimerSchedule, WhatArrivesComesBeforeTheNextTickOfATimerThatIsAlwaysDue) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    g_arrivalFd = fds[0];
    ASSERT_TRUE(port::display::AddWakeSource(fds[0], OnArrival));
    g_work = 50;
    ASSERT_NE(SetTimer(hwnd_, 4, 10, nullptr), 0u);
    for (size_t written : {2u, 5u}) {
        RunTicks(written - g_ticks.size());
        g_ticksAtArrival = 0;
        ASSERT_EQ(write(fds[1], "x", 1), 1);
        RunTicks(3);
        EXPECT_EQ(g_ticksAtArrival, written);
    }
    KillTimer(hwnd_, 4);
    port::display::RemoveWakeSource(fds[0]);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(TimerSchedule, MissedPeriodsAreDroppedAndTheScheduleGoesOn) {
    struct Case {
        UINT elapse;
        DWORD late;  // how long the thread was busy from the start
        DWORD next;  // when the tick after the late one comes, from the start
    } cases[] = {
        {1000, 10500, 11000}, {1000, 10999, 11000}, {1000, 11000, 12000},
        {250, 10500, 10750},  {250, 10600, 10750},  {3000, 10000, 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapse << " ms, " << c.late << " ms late");
        g_ticks.clear();
        port::testing::SetLocalTime(At(10, 8, 0, 0));
        DWORD start = GetTickCount();
        ASSERT_NE(SetTimer(hwnd_, 3, c.elapse, nullptr), 0u);
        port::testing::AdvanceTime(c.late);
        EXPECT_EQ(TicksReadyNow(), 1u);  // one message, not a pile
        EXPECT_EQ(TicksReadyNow(), 0u);
        RunTicks(1);
        EXPECT_EQ(g_ticks.back().tickCount - start, c.next);
        KillTimer(hwnd_, 3);
    }
}

TEST_F(TimerSchedule, SetTimerOnALiveIdStartsTheScheduleAgain) {
    struct Case {
        UINT elapse;
        DWORD again;  // when SetTimer is called again, from the first call
        DWORD first;  // the first tick after that, from the first call
    } cases[] = {
        {250, 100, 350},
        {700, 699, 1399},
        {2000, 1400, 3000},  // the start of the second second after 00.4 s
        {1000, 400, 1000},   // the next second, as a fresh start would have it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapse << " ms, again at " << c.again);
        g_ticks.clear();
        port::testing::SetLocalTime(At(10, 8, 0, 0));
        DWORD start = GetTickCount();
        ASSERT_EQ(SetTimer(hwnd_, 4, c.elapse, nullptr), 4u);
        port::testing::AdvanceTime(c.again);
        ASSERT_EQ(SetTimer(hwnd_, 4, c.elapse, nullptr), 4u);
        EXPECT_EQ(port::testing::LiveTimers(), 1u);
        RunTicks(1);
        EXPECT_EQ(g_ticks.back().tickCount - start, c.first);
        KillTimer(hwnd_, 4);
    }
}

// The face shows the second it read when the timer was set; its first tick
// must show the next one (or the k-th next for a k-second timer), never the
// same and never one further, from every millisecond of a second.
TEST_F(TimerSchedule, TheFirstTickIsTheStartOfTheNextSecondFromAnyStartPhase) {
    for (UINT seconds : {1u, 2u, 5u}) {
        for (int phase = 0; phase < 1000; ++phase) {
            SCOPED_TRACE(testing::Message() << seconds << " s, set at ms " << phase);
            g_ticks.clear();
            port::testing::SetLocalTime(At(10, 8, 59, phase));
            SYSTEMTIME shown;
            GetLocalTime(&shown);
            DWORD set = GetTickCount();
            ASSERT_NE(SetTimer(hwnd_, 5, seconds * 1000, nullptr), 0u);
            RunTicks(2);
            const SYSTEMTIME& first = g_ticks[0].local;
            ASSERT_EQ(first.wMilliseconds, 0);
            ASSERT_EQ(WholeSecondOfDay(first), WholeSecondOfDay(shown) + static_cast<int>(seconds));
            DWORD wait = g_ticks[0].tickCount - set;
            ASSERT_LE(wait, seconds * 1000);
            ASSERT_GT(wait + 1000, seconds * 1000);
            ASSERT_EQ(g_ticks[1].tickCount - g_ticks[0].tickCount, seconds * 1000);
            KillTimer(hwnd_, 5);
        }
    }
}

TEST_F(TimerSchedule, ASetWallClockIsShownAtOnceAndTheTicksAreOnItsSecondAfter) {
    constexpr int64_t kHour = 3600 * 1000;
    for (int64_t step : {int64_t{300}, int64_t{-300}, int64_t{700}, kHour, -kHour, 3 * 24 * kHour,
                         -24 * kHour, int64_t{-400}}) {
        SCOPED_TRACE(step);
        g_ticks.clear();
        port::testing::SetLocalTime(At(10, 8, 0, 0));
        ASSERT_NE(SetTimer(hwnd_, 6, 1000, nullptr), 0u);
        RunTicks(3);
        port::testing::AdvanceTime(400);  // the step comes while the loop waits
        DWORD stepped = GetTickCount();
        port::testing::StepWallClock(step);
        SYSTEMTIME now;
        GetLocalTime(&now);
        EXPECT_EQ(TicksReadyNow(), 1u);  // at once, and only one
        EXPECT_EQ(g_ticks.back().tickCount, stepped);
        EXPECT_EQ(WholeSecondOfDay(g_ticks.back().local), WholeSecondOfDay(now));
        RunTicks(3);
        // The next one on the new clock's second, within a second of the set.
        EXPECT_EQ(g_ticks[4].local.wMilliseconds, 0);
        EXPECT_LE(g_ticks[4].tickCount - stepped, 1000u);
        EXPECT_EQ(WholeSecondOfDay(g_ticks[4].local), static_cast<int>(SecondOfDay(now)) + 1);
        EXPECT_EQ(g_ticks[5].tickCount - g_ticks[4].tickCount, 1000u);
        EXPECT_EQ(g_ticks[6].local.wMilliseconds, 0);
        KillTimer(hwnd_, 6);
    }
}

// A set that the layer is not told of (no kernel report) is mended by the
// rule itself: the next tick shows the new time, the one after is on the
// second, and a clock set back does not make the timer wait.
TEST_F(TimerSchedule, ASetThatNobodyReportsIsMendedWithinTwoTicks) {
    constexpr int64_t kHour = 3600 * 1000;
    struct Case {
        int64_t step;
        DWORD next;  // when the next tick comes, from the set
    } cases[] = {
        {300, 300},   // the new clock's next second
        {kHour, 0},   // past the expiry already: at once
        {-300, 600},  // when it was due anyway, not 300 ms late
        {-kHour, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        g_ticks.clear();
        port::testing::SetLocalTime(At(10, 8, 0, 0));
        ASSERT_NE(SetTimer(hwnd_, 7, 1000, nullptr), 0u);
        RunTicks(2);
        port::testing::AdvanceTime(400);
        DWORD stepped = GetTickCount();
        port::testing::StepWallClock(c.step, false);
        RunTicks(2);
        EXPECT_EQ(g_ticks[2].tickCount - stepped, c.next);
        EXPECT_EQ(g_ticks[3].local.wMilliseconds, 0);
        EXPECT_LE(g_ticks[3].tickCount - g_ticks[2].tickCount, 1000u);
        KillTimer(hwnd_, 7);
    }
}

TEST_F(TimerSchedule, OtherPeriodsIgnoreASetWallClock) {
    DWORD start = GetTickCount();
    ASSERT_NE(SetTimer(hwnd_, 8, 250, nullptr), 0u);
    RunTicks(3);
    port::testing::StepWallClock(-3600 * 1000);
    RunTicks(3);
    port::testing::StepWallClock(123456);
    RunTicks(3);
    for (size_t i = 0; i < g_ticks.size(); ++i)
        EXPECT_EQ(g_ticks[i].tickCount - start, 250 * (i + 1));
}

}  // namespace
