// The tick allocates nothing: WinMain's own loop runs the clock for a
// thousand seconds of the injected clock on the headless display, and from
// the end of a short warm-up on not one heap allocation is made, by the
// layer or by anything it calls. The same for reading the real local time.
#include "support/counting_allocator.h"
#include "support/program_fixture.h"

namespace {

using support::AllocationCount;
using support::ProgramTest;

constexpr int kWarmUpTicks = 5;
constexpr int kCountedTicks = 1000;

TEST_F(ProgramTest, TicksThroughTheProgramsOwnLoopAllocateNothing) {
    std::vector<uint32_t> before;
    size_t allocationsBefore = 0, allocationsAfter = 0;
    int ticks = 0;
    // Each wait of the loop is one second of time, so each turn is one tick.
    port::testing::SetIdleHook([&] {
        if (ticks == kWarmUpTicks) {
            before = port::testing::WindowPixels(g_hWnd);
            allocationsBefore = AllocationCount();
        }
        if (ticks == kWarmUpTicks + kCountedTicks) {
            allocationsAfter = AllocationCount();
            PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
            return;
        }
        ++ticks;
        port::testing::AdvanceTime(1000);
    });
    static char commandLine[] = "";
    int code = WinMain(port::testing::Instance(), nullptr, commandLine, SW_SHOWDEFAULT);
    port::testing::SetIdleHook(nullptr);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(ticks, kWarmUpTicks + kCountedTicks);
    // The face went on: 1,000 s later the second hand is elsewhere.
    EXPECT_NE(port::testing::WindowPixels(g_hWnd), before);
    EXPECT_EQ(allocationsAfter - allocationsBefore, 0u)
        << "over " << kCountedTicks << " ticks"
        << (support::CountsMalloc() ? "" : " (operator new only)");
}

TEST_F(ProgramTest, ReadingTheRealLocalTimeAllocatesNothing) {
    port::testing::UseRealTime();
    SYSTEMTIME st;
    GetLocalTime(&st);  // the first reading loads the zone
    size_t before = AllocationCount();
    for (int i = 0; i < 1000; ++i) GetLocalTime(&st);
    EXPECT_EQ(AllocationCount() - before, 0u);
    EXPECT_GE(st.wYear, 2024);
}

}  // namespace
