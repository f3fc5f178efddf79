// One DrawClock on the headless layer, beside the physical floor measured in
// the same run: the two 50 x 50 32-bit block copies of a redraw as memcpy.
// The closing line gives DrawClock over its floor twice: as the medians of
// the repetitions (--benchmark_repetitions=N; interleaving them,
// --benchmark_enable_random_interleaving=true, evens out a busy machine),
// and paired, the two taking turns in batches a few microseconds long, so
// that each pair meets the same machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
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

// The floor's three pictures start on 64-byte lines, as surfaces do: the
// string copy is at its fastest between them, and the floor does not hang on
// where the heap happens to put them.
class FloorPictures {
public:
    FloorPictures() : pictures_(std::make_unique<Picture[]>(3)) { std::fill_n(pictures_[0].pixels, kPixels, 0x123456u); }
    void CopyTwice() {
        std::memcpy(pictures_[1].pixels, pictures_[0].pixels, sizeof(Picture));
        benchmark::ClobberMemory();
        std::memcpy(pictures_[2].pixels, pictures_[1].pixels, sizeof(Picture));
        benchmark::ClobberMemory();
    }

private:
    static constexpr size_t kPixels = 2500;
    struct alignas(64) Picture {
        uint32_t pixels[kPixels];
    };
    std::unique_ptr<Picture[]> pictures_;
};

// The clock's window and its face, made as the program makes them.
class FaceOnAWindow {
public:
    // Registering the class a second time fails, and the first one serves.
    FaceOnAWindow() {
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
    }
    ~FaceOnAWindow() {
        DeleteFaceObjects();
        DestroyWindow(g_hWnd);
    }
    FaceOnAWindow(const FaceOnAWindow&) = delete;
    FaceOnAWindow& operator=(const FaceOnAWindow&) = delete;
    static void Redraw() {
        DrawClock();
        port::testing::AdvanceTime(1000);
    }
};

void BM_FloorTwoBlockCopies(benchmark::State& state) {
    FloorPictures floor;
    for (auto _ : state) floor.CopyTwice();
}
BENCHMARK(BM_FloorTwoBlockCopies);

void BM_DrawClock(benchmark::State& state) {
    FaceOnAWindow face;
    for (auto _ : state) FaceOnAWindow::Redraw();
}
BENCHMARK(BM_DrawClock);

double MedianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A batch of redraws and then a batch of floors, each timed, make a pair: a
// change in the machine that lasts longer than a pair meets both alike. The
// time per iteration is the pair's; the counters give one redraw's time, one
// floor's, and the median of the pairs' ratios.
void BM_DrawClockPairedWithFloor(benchmark::State& state) {
    constexpr int kBatch = 256;
    using Clock = std::chrono::steady_clock;
    FaceOnAWindow face;
    FloorPictures floor;
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(state.max_iterations));
    double drawNs = 0, floorNs = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i) FaceOnAWindow::Redraw();
        Clock::time_point between = Clock::now();
        for (int i = 0; i < kBatch; ++i) floor.CopyTwice();
        Clock::time_point end = Clock::now();
        double draw = std::chrono::duration<double, std::nano>(between - start).count() / kBatch;
        double copies = std::chrono::duration<double, std::nano>(end - between).count() / kBatch;
        drawNs += draw;
        floorNs += copies;
        ratios.push_back(draw / copies);
    }
    if (ratios.empty()) return;
    auto pairs = static_cast<double>(ratios.size());
    state.counters["draw_ns"] = drawNs / pairs;
    state.counters["floor_ns"] = floorNs / pairs;
    state.counters["ratio"] = MedianOf(std::move(ratios));
}
BENCHMARK(BM_DrawClockPairedWithFloor);

// The console's report, with each run's time per iteration kept by name, and
// each paired run's ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end()) ratios_.push_back(ratio->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) { return MedianOf(times_[name]); }
    double PairedRatio() const { return MedianOf(ratios_); }
    size_t Pairings() const { return ratios_.size(); }

private:
    std::map<std::string, std::vector<double>> times_;
    std::vector<double> ratios_;  // each paired run's median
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
        std::printf("\nDrawClock %.0f ns, its floor %.0f ns: %.2f x the floor (medians of the repetitions)\n", draw,
                    floor, draw / floor);
    if (reporter.Pairings() > 0)
        std::printf("DrawClock paired with its floor: %.2f x (the median of %zu runs' medians)\n", reporter.PairedRatio(),
                    reporter.Pairings());
    return 0;
}
