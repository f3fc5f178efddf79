// The text engine: what the first menu pays to load the font stack (each
// sample in a fresh child process, since the stack loads once per process),
// and one menu item drawn once the glyphs are cached, beside filling the
// item's rectangle, which drawing a menu item does anyway.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "port/testing.h"
#include "text/text.h"

namespace {

using port::text::Font;
using Clock = std::chrono::steady_clock;

constexpr char16_t kFace[] = u"ＭＳ Ｐゴシック";
constexpr uint32_t kMenu = 0xD4D0C8;
const char16_t* const kItems[] = {u"常に最前面に表示(&T)", u"ﾊﾞｰｼﾞｮﾝ情報(&A)", u"終了(&X)"};

// Runs `work` in a child that starts with this process's memory, and returns
// the seconds the child measured for it, or a negative value on failure.
template <class Work>
double SecondsInChild(Work work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        double seconds = -1;
        if (!port::testing::TextEngineLoaded()) {
            auto start = Clock::now();
            bool ok = work();
            seconds = ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
        }
        ssize_t written = write(fds[1], &seconds, sizeof seconds);
        _exit(written == sizeof seconds ? 0 : 1);
    }
    close(fds[1]);
    double seconds = -1;
    if (pid < 0 || read(fds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return seconds;
}

template <class Work>
void RunInChildren(benchmark::State& state, Work work) {
    for (auto _ : state) {
        double seconds = SecondsInChild(work);
        if (seconds < 0) {
            state.SkipWithError("the font stack was already loaded, or no face was found");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// fontconfig's configuration and caches, FreeType, and the face opened.
void BM_FirstLoad_FontStack(benchmark::State& state) {
    RunInChildren(state, [] { return Font(kFace, 9).Ok(); });
}
BENCHMARK(BM_FirstLoad_FontStack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The whole first opening of the popup's texts: the stack, then the three
// items drawn with every glyph rendered for the first time.
void BM_FirstLoad_MenuItemsDrawn(benchmark::State& state) {
    RunInChildren(state, [] {
        Font font(kFace, 9);
        port::gdi::Surface surface(160, 60, false, kMenu);
        int y = 0;
        for (const char16_t* item : kItems) {
            font.DrawLabel(surface, 20, y, item, 0, RECT{0, 0, 160, 60});
            y += 18;
        }
        return font.Ok();
    });
}
BENCHMARK(BM_FirstLoad_MenuItemsDrawn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_FillMenuItemRect(benchmark::State& state) {
    port::gdi::Surface surface(160, 18, false, 0);
    for (auto _ : state) {
        std::fill_n(surface.pixels.data(), surface.pixels.size(), kMenu);
        benchmark::DoNotOptimize(surface.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillMenuItemRect);

void BM_DrawMenuItem(benchmark::State& state) {
    Font font(kFace, 9);
    port::gdi::Surface surface(160, 18, false, kMenu);
    RECT clip{0, 0, 160, 18};
    font.DrawLabel(surface, 20, 3, kItems[0], 0, clip);  // glyphs cached from here on
    for (auto _ : state) {
        font.DrawLabel(surface, 20, 3, kItems[0], 0, clip);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawMenuItem);

}  // namespace

BENCHMARK_MAIN();
