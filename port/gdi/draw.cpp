// Block copies and lines.
#include <algorithm>
#include <cstdlib>

#include "gdi/objects.h"
#include "kernel/faults.h"

using namespace port::gdi;

namespace {

Surface* DrawTarget(HDC handle, Dc** dcOut) {
    Dc* dc = Dcs().Find(handle);
    if (dc == nullptr) return nullptr;
    *dcOut = dc;
    return TargetSurface(*dc);
}

// Floor division by a positive divisor.
long long FloorDiv(__int128 n, long long d) {
    return static_cast<long long>(n >= 0 ? n / d : -((-n + d - 1) / d));
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    Dc* destDc = nullptr;
    Dc* sourceDc = nullptr;
    Surface* to = DrawTarget(dest, &destDc);
    Surface* from = DrawTarget(source, &sourceDc);
    if (to == nullptr || from == nullptr || rop != SRCCOPY || width < 0 || height < 0)
        return FALSE;
    if (port::ShouldFail("BitBlt")) return FALSE;
    // Clip against both surfaces; what lies outside the source is left alone.
    int x0 = std::max({0, -x, -sx});
    int y0 = std::max({0, -y, -sy});
    int x1 = std::min({width, to->width - x, from->width - sx});
    int y1 = std::min({height, to->height - y, from->height - sy});
    if (from == to && (x1 > x0)) {
        // Overlapping copy within one surface: go through a copy.
        Surface copy = *from;
        for (int row = y0; row < y1; ++row)
            for (int col = x0; col < x1; ++col) to->Set(x + col, y + row, copy.At(sx + col, sy + row));
    } else if (!to->mono && !from->mono && x + x0 == 0 && sx + x0 == 0 && x1 - x0 == to->width &&
               to->width == from->width) {
        // Whole rows of equal width lie end to end: one copy does them all.
        const uint32_t* in = &from->pixels[static_cast<size_t>(sy + y0) * from->width];
        std::copy(in, in + static_cast<size_t>(y1 - y0) * to->width, &to->pixels[static_cast<size_t>(y + y0) * to->width]);
    } else if (!to->mono && !from->mono) {
        for (int row = y0; row < y1; ++row) {
            const uint32_t* in = &from->pixels[static_cast<size_t>(sy + row) * from->width + sx + x0];
            std::copy(in, in + (x1 - x0), &to->pixels[static_cast<size_t>(y + row) * to->width + x + x0]);
        }
    } else {
        for (int row = y0; row < y1; ++row)
            for (int col = x0; col < x1; ++col) to->Set(x + col, y + row, from->At(sx + col, sy + row));
    }
    destDc->drawn = true;
    return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
    Dc* dc = Dcs().Find(handle);
    if (dc == nullptr) return FALSE;
    if (previous != nullptr) *previous = dc->position;
    dc->position = POINT{x, y};
    return TRUE;
}

// A one-pixel line from the current position up to but not including (x, y):
// one pixel per step along the major axis, and on the minor axis the exact
// line's value rounded to the nearest pixel, a half going to the smaller
// coordinate (up or left). That is the rule Windows' GDI draws with as Wine
// shows it, found by comparing thousands of lines drawn there with ours.
BOOL LineTo(HDC handle, int x, int y) {
    Dc* dc = nullptr;
    Surface* surface = DrawTarget(handle, &dc);
    if (dc == nullptr) return FALSE;
    POINT from = dc->position;
    dc->position = POINT{x, y};
    Object* pen = FindObject(port::ToHandle<HGDIOBJ>(dc->pen), ObjectKind::Pen);
    if (surface == nullptr || pen == nullptr || pen->penStyle != PS_SOLID) return TRUE;
    uint32_t pixel = PixelFromColorRef(pen->color);
    long long dx = static_cast<long long>(x) - from.x;
    long long dy = static_cast<long long>(y) - from.y;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    long long length = std::llabs(major), step = major > 0 ? 1 : -1;
    // Only the steps whose major coordinate lies on the surface are walked,
    // so a far-off end point costs no more than the surface is wide.
    long long start = xMajor ? from.x : from.y, extent = xMajor ? surface->width : surface->height;
    long long first = std::max(0LL, step > 0 ? -start : start - extent + 1);
    long long last = std::min(length, step > 0 ? extent - start : start + 1);
    if (first >= last) {
        dc->drawn = true;
        return TRUE;
    }
    // The minor offset at step i is round(i * minor / length), halves down:
    // floor((2 i minor + length - 1) / 2 length). It is found once, in 128
    // bits since i and minor may both span the 32-bit range, and then carried
    // from step to step as a quotient and a remainder, without dividing.
    const long long divisor = 2 * length;
    const long long stride = 2 * minor;  // |stride| <= divisor: one carry a step at most
    __int128 numerator = 2 * static_cast<__int128>(first) * minor + length - 1;
    long long offset = FloorDiv(numerator, divisor);
    long long remainder = static_cast<long long>(numerator - static_cast<__int128>(offset) * divisor);
    for (long long i = first; i < last; ++i) {
        long long px = from.x + (xMajor ? i * step : offset);
        long long py = from.y + (xMajor ? offset : i * step);
        if (px >= 0 && py >= 0 && px < surface->width && py < surface->height)
            surface->Set(static_cast<int>(px), static_cast<int>(py), pixel);
        remainder += stride;
        if (remainder >= divisor) remainder -= divisor, ++offset;
        else if (remainder < 0) remainder += divisor, --offset;
    }
    dc->drawn = true;
    return TRUE;
}

COLORREF GetPixel(HDC handle, int x, int y) {
    Dc* dc = nullptr;
    Surface* surface = DrawTarget(handle, &dc);
    if (surface == nullptr || !surface->Contains(x, y)) return 0xFFFFFFFF;  // CLR_INVALID
    return ColorRefFromPixel(surface->At(x, y));
}
