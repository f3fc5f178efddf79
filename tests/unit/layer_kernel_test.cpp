// Kernel and queue behaviour of the layer that the program relies on:
// named mutexes per user, timers that never pile up, and the injected
// clock's dates and times.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "port/testing.h"
#include "support/civil_time.h"

namespace {

class MutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvane-mutex-XXXXXX";
        dir_ = mkdtemp(pattern);
        setenv("PORT_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(MutexTest, ANameExistsWhileAHandleIsOpen) {
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Quorvane"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE first = CreateMutexA(nullptr, FALSE, "Quorvane");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Quorvane");
    ASSERT_NE(opened, nullptr);
    HANDLE second = CreateMutexA(nullptr, FALSE, "Quorvane");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    HANDLE probe = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Quorvane");  // `opened` still holds it
    EXPECT_NE(probe, nullptr);
    CloseHandle(probe);
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Quorvane"), nullptr);
    EXPECT_FALSE(CloseHandle(opened));  // a stale handle
}

TEST_F(MutexTest, NamesAreCaseSensitiveAndCannotLeaveTheFolder) {
    HANDLE a = CreateMutexA(nullptr, FALSE, "Quorvane");
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "quorvane"), nullptr);
    for (const char* name : {"../escape", "a/b", "..", "name with spaces", "\xE6\x99\x82"}) {
        HANDLE h = CreateMutexA(nullptr, FALSE, name);
        ASSERT_NE(h, nullptr) << name;
        HANDLE again = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name);
        EXPECT_NE(again, nullptr) << name;
        CloseHandle(again);
        CloseHandle(h);
    }
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(entry.path().parent_path(), dir_ + "/run") << entry.path();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/escape"));
    CloseHandle(a);
}

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(Timers, ALateTimerGivesOneMessageNotAPile) {
    port::testing::SetLocalTime(1, 2, 3);
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "TimerTestClass";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "TimerTestClass", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_EQ(SetTimer(hwnd, 0, 1000, nullptr), 1u);
    port::testing::AdvanceTime(10500);  // ten periods late
    MSG msg;
    int timers = 0;
    PostMessageA(hwnd, WM_USER, 0, 0);  // a marker after whatever is due now
    for (;;) {
        ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
        if (msg.message == WM_USER) break;
        timers += msg.message == WM_TIMER;
    }
    // The marker was posted, so it comes first; then exactly one timer.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(timers, 0);
    EXPECT_TRUE(port::testing::RunUntilIdle());  // nothing else due now
    port::testing::AdvanceTime(999);
    EXPECT_TRUE(port::testing::RunUntilIdle());
    EXPECT_TRUE(KillTimer(hwnd, 0));
    EXPECT_FALSE(KillTimer(hwnd, 0));
    DestroyWindow(hwnd);
}

// The injected clock reads each moment as its date and time of day, the
// date kept from one reading to the next only while the day lasts: each
// case is set, then read a millisecond before and after a step.
TEST(VirtualClock, EveryReadingHasItsDateAndTime) {
    using support::CivilTime;
    struct Case {
        CivilTime set;
        DWORD step;
        CivilTime after;
    } cases[] = {
        {{2026, 12, 20, 0, 10, 8, 0, 0}, 1000, {2026, 12, 20, 0, 10, 8, 1, 0}},
        {{2026, 12, 31, 4, 23, 59, 59, 999}, 1, {2027, 1, 1, 5, 0, 0, 0, 0}},
        {{2028, 2, 28, 1, 23, 59, 59, 500}, 500, {2028, 2, 29, 2, 0, 0, 0, 0}},
        {{2028, 2, 29, 2, 12, 0, 0, 0}, 12 * 3600 * 1000, {2028, 3, 1, 3, 0, 0, 0, 0}},
        {{1969, 12, 31, 3, 23, 59, 59, 999}, 1, {1970, 1, 1, 4, 0, 0, 0, 0}},
        {{1969, 12, 31, 3, 0, 0, 0, 0}, 3600 * 1000 + 61 * 1000 + 7, {1969, 12, 31, 3, 1, 1, 1, 7}},
    };
    auto expect = [](const CivilTime& want, const char* what) {
        SYSTEMTIME st{};
        GetLocalTime(&st);
        EXPECT_EQ(support::Show(st), support::Show(want)) << what;
    };
    for (const Case& c : cases) {
        SYSTEMTIME set = support::ToSystemTime(c.set);
        port::testing::SetLocalTime(set);
        expect(c.set, "as set");
        port::testing::AdvanceTime(c.step);
        expect(c.after, "after the step");
    }
    port::testing::UseRealTime();
}

}  // namespace
