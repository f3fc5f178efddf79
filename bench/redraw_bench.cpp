// One DrawClock on the headless layer, beside the physical floor measured in
// the same run: the two 50 x 50 32-bit block copies of a redraw as memcpy.
#include <cstring>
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

void BM_FloorTwoBlockCopies(benchmark::State& state) {
    std::vector<uint32_t> frame(2500, 0x123456), back(2500), window(2500);
    for (auto _ : state) {
        std::memcpy(back.data(), frame.data(), 2500 * 4);
        benchmark::ClobberMemory();
        std::memcpy(window.data(), back.data(), 2500 * 4);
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

}  // namespace

BENCHMARK_MAIN();
