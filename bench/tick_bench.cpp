// A whole tick (the timer falls due, GetMessageA takes WM_TIMER,
// DispatchMessageA reaches DrawClock, the face is presented) beside the
// redraw alone, both on the running program over the headless display.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "clockface/face.h"
#include "common/globals.h"
#include "port/testing.h"
#include "shell/startup.h"

namespace {

// The program, started once for both benchmarks, with private folders.
void StartProgramOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    char pattern[] = "/tmp/quorvane-bench-XXXXXX";
    std::string home = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("PORT_RUNTIME_DIR", (home + "/run").c_str(), 1);
    port::testing::SetLocalTime(10, 8, 0);
    g_hInst = port::testing::Instance();
    if (!StartApp()) std::abort();
    port::testing::RunUntilIdle();
}

void BM_RedrawAlone(benchmark::State& state) {
    StartProgramOnce();
    for (auto _ : state) {
        port::testing::AdvanceTime(1000);
        DrawClock();
    }
}
BENCHMARK(BM_RedrawAlone);

void BM_WholeTick(benchmark::State& state) {
    StartProgramOnce();
    MSG msg;
    for (auto _ : state) {
        port::testing::AdvanceTime(1000);
        GetMessageA(&msg, nullptr, 0, 0);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (msg.message != WM_TIMER) state.SkipWithError("the loop took something other than the timer");
}
BENCHMARK(BM_WholeTick);

}  // namespace

BENCHMARK_MAIN();
