// The picture a scaled screen is sent each tick: the 50 x 50 face enlarged
// at 1, 2 and 3, beside the copy of the face itself that factor 1 amounts
// to, measured in the same run. And the version dialog's picture at 2, its
// texts drawn again at the enlarged size, beside its paint at 1.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/resource.h"
#include "display/scale.h"
#include "port/testing.h"
#include "text/text.h"
#include "user/dialog.h"
#include "user/scaled_paint.h"

namespace {

void BM_FloorCopyOfTheFace(benchmark::State& state) {
    std::vector<uint32_t> face(2500, 0x123456), sent(2500);
    for (auto _ : state) {
        std::memcpy(sent.data(), face.data(), 2500 * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorCopyOfTheFace);

void BM_EnlargeTheFace(benchmark::State& state) {
    port::gdi::Surface face(50, 50, false, 0x123456), sent;
    for (auto _ : state) {
        port::display::Enlarge(face, static_cast<int>(state.range(0)), sent);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EnlargeTheFace)->Arg(1)->Arg(2)->Arg(3);

// The dialog's picture at `factor`, asked while the dialog is open.
void DialogPicture(benchmark::State& state, int factor) {
    static benchmark::State* running = nullptr;
    static int scale = 1;
    running = &state;
    scale = factor;
    DLGPROC proc = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message != WM_INITDIALOG) return FALSE;
        port::gdi::Surface out;
        RECT client;
        GetClientRect(dialog, &client);
        port::gdi::Surface plain(client.right, client.bottom, false);
        for (auto _ : *running) {
            if (scale == 1) {
                port::user::PaintDialog(*port::user::DialogOf(dialog), plain);
            } else {
                port::user::ScaledPicture(dialog, scale, out);
            }
            benchmark::ClobberMemory();
        }
        EndDialog(dialog, 1);
        return TRUE;
    };
    DialogBoxParamA(port::testing::Instance(), MAKEINTRESOURCEA(IDD_VERSION), nullptr, proc, 0);
}
void BM_DialogPaintAtOne(benchmark::State& state) {
    DialogPicture(state, 1);
}
void BM_DialogPictureAtTwo(benchmark::State& state) {
    DialogPicture(state, 2);
}
BENCHMARK(BM_DialogPaintAtOne);
BENCHMARK(BM_DialogPictureAtTwo);

}  // namespace

BENCHMARK_MAIN();
