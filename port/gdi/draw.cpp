// Block copies and reading pixels.
#include <algorithm>

#include "gdi/objects.h"
#include "kernel/faults.h"
#include "user/compose.h"

using namespace port::gdi;

namespace {

[[gnu::always_inline]] inline Surface* DrawTarget(HDC handle, Dc** dcOut) {
    Dc* dc = Dcs().Find(handle);
    if (dc == nullptr) return nullptr;
    *dcOut = dc;
    return TargetSurface(*dc);
}

// Any other copy, clipped against both surfaces: what lies outside the
// source is left alone.
[[gnu::noinline]] void CopyClipped(Surface& to, const Surface& from, int x, int y, int width, int height,
                                   int sx, int sy) {
    int x0 = std::max({0, -x, -sx});
    int y0 = std::max({0, -y, -sy});
    int x1 = std::min({width, to.width - x, from.width - sx});
    int y1 = std::min({height, to.height - y, from.height - sy});
    if (&from == &to && (x1 > x0)) {
        // Overlapping copy within one surface: go through a copy.
        Surface copy = from;
        for (int row = y0; row < y1; ++row)
            for (int col = x0; col < x1; ++col) to.Set(x + col, y + row, copy.At(sx + col, sy + row));
    } else if (!to.mono && !from.mono && x + x0 == 0 && sx + x0 == 0 && x1 - x0 == to.width &&
               to.width == from.width) {
        // Whole rows of equal width lie end to end: one copy does them all.
        const uint32_t* in = &from.pixels[static_cast<size_t>(sy + y0) * from.width];
        std::copy(in, in + static_cast<size_t>(y1 - y0) * to.width, &to.pixels[static_cast<size_t>(y + y0) * to.width]);
    } else if (!to.mono && !from.mono) {
        for (int row = y0; row < y1; ++row) {
            const uint32_t* in = &from.pixels[static_cast<size_t>(sy + row) * from.width + sx + x0];
            std::copy(in, in + (x1 - x0), &to.pixels[static_cast<size_t>(y + row) * to.width + x + x0]);
        }
    } else {
        for (int row = y0; row < y1; ++row)
            for (int col = x0; col < x1; ++col) to.Set(x + col, y + row, from.At(sx + col, sy + row));
    }
}

// Any block copy, checked and clipped.
[[gnu::noinline]] BOOL CopyBlock(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                                 DWORD rop) {
    Dc* destDc = nullptr;
    Dc* sourceDc = nullptr;
    Surface* to = DrawTarget(dest, &destDc);
    const Surface* from = DrawTarget(source, &sourceDc);
    if (to == nullptr || from == nullptr || rop != SRCCOPY || width < 0 || height < 0)
        return FALSE;
    if (port::ShouldFail("BitBlt")) return FALSE;
    // A window's DC reads what the screen shows there, its children's
    // drawing included, as the window and its children share their pixels
    // on Windows.
    Surface composed;
    if (sourceDc->window != nullptr) from = port::user::ShownPicture(sourceDc->window, composed);
    CopyClipped(*to, *from, x, y, width, height, sx, sy);
    destDc->drawn = true;
    return TRUE;
}

}  // namespace

// One whole surface onto another of its size, as every redraw does, shares
// the pixels, and the first change to either copies them; anything else goes
// to CopyBlock, which keeps this one light.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    Dc* destDc = nullptr;
    Dc* sourceDc = nullptr;
    Surface* to = DrawTarget(dest, &destDc);
    Surface* from = DrawTarget(source, &sourceDc);
    if (to != nullptr && from != nullptr && rop == SRCCOPY && !port::FailuresPlanned() && (x | y | sx | sy) == 0 &&
        width == to->width && height == to->height && from->width == width && from->height == height &&
        !to->mono && !from->mono && to != from && sourceDc->window == nullptr) {
        destDc->drawn = true;
        to->pixels = from->pixels;  // shared until either is drawn on
        return TRUE;
    }
    return CopyBlock(dest, x, y, width, height, source, sx, sy, rop);
}

COLORREF GetPixel(HDC handle, int x, int y) {
    Dc* dc = nullptr;
    Surface* surface = DrawTarget(handle, &dc);
    if (surface == nullptr || !surface->Contains(x, y)) return 0xFFFFFFFF;  // CLR_INVALID
    uint32_t pixel = surface->At(x, y);
    if (dc->window != nullptr) port::user::ShownPixel(dc->window, x, y, pixel);
    return ColorRefFromPixel(pixel);
}
