// One DrawClock on the headless layer, beside the physical floor measured in
// the same run: the two 50 x 50 32-bit block copies of a redraw as memcpy.
// The closing line gives DrawClock over its floor, the medians of the
// repetitions (--benchmark_repetitions=N; interleaving them,
// --benchmark_enable_random_interleaving=true, evens out a busy machine).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "clockface/dial.h"
#include "clockface/face.h"
#include "common/globals.h"
#include "port/testing.h"

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The three pictures start on 64-byte lines, as surfaces do: the string copy
// is at its fastest between them, and the floor does not hang on where the
// heap happens to put them.
void BM_FloorTwoBlockCopies(benchmark::State& state) {
    struct alignas(64) Picture {
        uint32_t pixels[2500];
    };
    auto pictures = std::make_unique<Picture[]>(3);
    uint32_t* frame = pictures[0].pixels;
    uint32_t* back = pictures[1].pixels;
    uint32_t* window = pictures[2].pixels;
    std::fill_n(frame, 2500, 0x123456u);
    for (auto _ : state) {
        std::memcpy(back, frame, 2500 * 4);
        benchmark::ClobberMemory();
        std::memcpy(window, back, 2500 * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorTwoBlockCopies);

void BM_DrawClock(benchmark::State& state) {
    g_hInst = port::testing::Instance();
    InitSinTable();
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = g_hInst;
    wc.lpszClassName = "BenchClass";
    RegisterClassA(&wc);
    g_hWnd = CreateWindowExA(WS_EX_TOOLWINDOW, "BenchClass", nullptr, WS_POPUP, 0, 0, 50, 50,
                             nullptr, nullptr, g_hInst, nullptr);
    CreateFaceObjects(g_hWnd);
    port::testing::SetLocalTime(10, 8, 0);
    for (auto _ : state) {
        DrawClock();
        port::testing::AdvanceTime(1000);
    }
    DeleteFaceObjects();
    DestroyWindow(g_hWnd);
}
BENCHMARK(BM_DrawClock);

// The console's report, with each run's time per iteration kept by name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) {
        std::vector<double> values = times_[name];
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double draw = reporter.Median("BM_DrawClock"), floor = reporter.Median("BM_FloorTwoBlockCopies");
    if (draw > 0 && floor > 0)
        std::printf("\nDrawClock %.0f ns, its floor %.0f ns: %.2f x the floor\n", draw, floor, draw / floor);
    return 0;
}
