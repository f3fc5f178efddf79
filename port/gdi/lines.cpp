// Lines: the current position (MoveToEx) and one-pixel lines (LineTo).
#include <algorithm>
#include <array>
#include <cstdlib>

#include "gdi/objects.h"

using namespace port::gdi;

namespace {

// Floor division by a positive divisor.
long long FloorDiv(__int128 n, long long d) {
    return static_cast<long long>(n >= 0 ? n / d : -((-n + d - 1) / d));
}

// Below this length every number of a line's walk fits in 32 bits.
constexpr long long kShortLine = 40000;

// The rounded-up reciprocals 2^64 / d of the divisors of lines shorter than
// kTabledLine, worked out by the compiler: a line needs no division at all.
constexpr long long kTabledLine = 256;
using Reciprocals = std::array<unsigned long long, static_cast<size_t>(2 * kTabledLine)>;

constexpr Reciprocals MakeReciprocals() {
    Reciprocals table{};
    for (size_t d = 1; d < table.size(); ++d) table[d] = UINT64_MAX / d + 1;
    return table;
}
constexpr Reciprocals kReciprocals = MakeReciprocals();

// A line whose two ends lie on the surface, drawn by LineTo's rule (below):
// every pixel of it lies on the surface too, so nothing is checked. False,
// drawing nothing, for any other line.
bool WalkWithin(Surface& surface, POINT from, POINT to, uint32_t pixel) {
    const auto width = static_cast<unsigned>(surface.width);
    const auto height = static_cast<unsigned>(surface.height);
    if (static_cast<unsigned>(from.x) >= width || static_cast<unsigned>(to.x) >= width ||
        static_cast<unsigned>(from.y) >= height || static_cast<unsigned>(to.y) >= height)
        return false;
    const ptrdiff_t dx = to.x - from.x, dy = to.y - from.y, rowStride = surface.width;
    const ptrdiff_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const ptrdiff_t length = xMajor ? adx : ady;
    if (length >= kShortLine) return false;  // beyond 32-bit numbers
    const ptrdiff_t minor = xMajor ? dy : dx;
    const ptrdiff_t majorStride = xMajor ? (dx > 0 ? 1 : -1) : (dy > 0 ? rowStride : -rowStride);
    const ptrdiff_t minorStride = xMajor ? (minor >= 0 ? rowStride : -rowStride) : (minor >= 0 ? 1 : -1);
    // The minor offset at step i is floor((2 i |minor| + bias) / 2 length),
    // bias being length - 1 going down or right and length going up or left:
    // the high half of (2 i |minor| + bias) times the divisor's rounded-up
    // reciprocal, exact for these 32-bit numbers (Lemire's direct division).
    // From step to step that product grows by 2 |minor| times the
    // reciprocal, so the offset grows by that sum's high half and by the
    // carry out of the low halves' sum. The carry picks one of two strides
    // by a conditional move: no branch for the slope to mispredict, and no
    // step waiting on a mask made from the step before.
    const unsigned long long divisor = 2 * static_cast<unsigned long long>(length);
    const unsigned long long reciprocal =
        divisor < 2 * kTabledLine ? kReciprocals[divisor] : UINT64_MAX / divisor + 1;
    const unsigned long long twiceMinor = 2 * static_cast<unsigned long long>(minor < 0 ? -minor : minor);
    const unsigned __int128 increase = static_cast<unsigned __int128>(reciprocal) * twiceMinor;
    const auto fraction = static_cast<unsigned long long>(increase);
    // A whole pixel a step only on a diagonal, where 2 |minor| is the divisor.
    const ptrdiff_t wholeStride = majorStride + (increase >> 64 != 0 ? minorStride : 0);
    const ptrdiff_t carriedStride = wholeStride + minorStride;
    unsigned long long low = static_cast<unsigned long long>(minor >= 0 ? length - 1 : length) * reciprocal;
    uint32_t* pixels = surface.pixels.data();
    ptrdiff_t index = static_cast<ptrdiff_t>(from.y) * rowStride + from.x;
#pragma GCC unroll 2  // one loop test for two pixels
    for (ptrdiff_t left = length; left != 0; --left) {
        pixels[index] = pixel;
        const bool carry = __builtin_add_overflow(low, fraction, &low);
        index += carry ? carriedStride : wholeStride;
    }
    return true;
}

// The same rule for any other line: only the steps whose major coordinate
// lies on the surface are walked, and each pixel's minor one is checked.
[[gnu::noinline]] void WalkClipped(Surface& surface, int fromX, int fromY, int x, int y, uint32_t pixel) {
    const POINT from{fromX, fromY};
    long long dx = static_cast<long long>(x) - from.x;
    long long dy = static_cast<long long>(y) - from.y;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    long long length = std::llabs(major), step = major > 0 ? 1 : -1;
    // Only the steps whose major coordinate lies on the surface are walked,
    // so a far-off end point costs no more than the surface is wide.
    long long start = xMajor ? from.x : from.y, extent = xMajor ? surface.width : surface.height;
    long long first = std::max(0LL, step > 0 ? -start : start - extent + 1);
    long long last = std::min(length, step > 0 ? extent - start : start + 1);
    if (first >= last) return;
    uint32_t* pixels = surface.pixels.data();
    const long long width = surface.width;
    const long long minorStart = xMajor ? from.y : from.x;
    const long long minorExtent = xMajor ? surface.height : width;
    const long long minorUnit = xMajor ? width : 1, majorUnit = xMajor ? 1 : width;
    // The major coordinate stays on the surface over the walked steps; the
    // minor one is checked.
    auto put = [&](long long i, long long offset) {
        long long minorAt = minorStart + offset;
        if (static_cast<unsigned long long>(minorAt) < static_cast<unsigned long long>(minorExtent))
            pixels[(start + i * step) * majorUnit + minorAt * minorUnit] = pixel;
    };
    // The minor offset at step i is round(i * minor / length), halves down:
    // floor((2 i minor + length - 1) / 2 length).
    const long long divisor = 2 * length;
    if (length < kShortLine) {
        // Every number below 2^32. Going up or left the offset is the same
        // as -((2 i |minor| + length) / 2 length), so each step divides a
        // non-negative number, and the division is a multiplication by the
        // divisor's rounded-up reciprocal, exact for 32-bit numbers (Lemire's
        // direct division): no step waits on the one before, nor on a branch
        // that follows the slope.
        const unsigned long long reciprocal = length < kTabledLine
                                                  ? kReciprocals[static_cast<size_t>(divisor)]
                                                  : UINT64_MAX / static_cast<unsigned long long>(divisor) + 1;
        const unsigned long long twiceMinor = 2 * static_cast<unsigned long long>(std::llabs(minor));
        const long long sign = minor >= 0 ? 1 : -1;
        unsigned long long numerator =
            static_cast<unsigned long long>(first) * twiceMinor + static_cast<unsigned long long>(minor >= 0 ? length - 1 : length);
        auto quotient = [reciprocal](unsigned long long n) {
            return static_cast<long long>((static_cast<unsigned __int128>(reciprocal) * n) >> 64);
        };
        // The offset only grows away from the start, so when the first and
        // the last walked pixel lie on the surface every one between does:
        // the walk then steps an index and checks nothing.
        long long firstAt = minorStart + sign * quotient(numerator);
        unsigned long long lastNumerator =
            numerator + static_cast<unsigned long long>(last - 1 - first) * twiceMinor;
        long long lastAt = minorStart + sign * quotient(lastNumerator);
        if (firstAt >= 0 && firstAt < minorExtent && lastAt >= 0 && lastAt < minorExtent) {
            const long long minorStride = sign * minorUnit, majorStride = step * majorUnit;
            long long index = (start + first * step) * majorUnit + minorStart * minorUnit;
            for (long long i = first; i < last; ++i, numerator += twiceMinor, index += majorStride)
                pixels[index + quotient(numerator) * minorStride] = pixel;
        } else {
            for (long long i = first; i < last; ++i, numerator += twiceMinor)
                put(i, sign * quotient(numerator));
        }
    } else {
        // Found once, in 128 bits since i and minor may both span the 32-bit
        // range, and then carried from step to step as a quotient and a
        // remainder, without dividing.
        const long long stride = 2 * minor;  // |stride| <= divisor: one carry a step at most
        __int128 numerator = 2 * static_cast<__int128>(first) * minor + length - 1;
        long long offset = FloorDiv(numerator, divisor);
        long long remainder = static_cast<long long>(numerator - static_cast<__int128>(offset) * divisor);
        for (long long i = first; i < last; ++i) {
            put(i, offset);
            remainder += stride;
            if (remainder >= divisor) remainder -= divisor, ++offset;
            else if (remainder < 0) remainder += divisor, --offset;
        }
    }
}

}  // namespace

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
    Dc* dc = Dcs().Find(handle);
    if (dc == nullptr) return FALSE;
    // The two halves of the position are read one by one: MoveToEx has just
    // stored them so, and one load of both would wait for the stores to land.
    const int fromX = dc->position.x, fromY = dc->position.y;
    dc->position = POINT{x, y};
    Surface* surface = TargetSurface(*dc);
    const Object& pen = *dc->pen;
    if (surface == nullptr || pen.penStyle != PS_SOLID) return TRUE;
    uint32_t pixel = pen.pixel;
    if (surface->mono) pixel = (pixel & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;  // as Surface::Set
    if (!WalkWithin(*surface, POINT{fromX, fromY}, POINT{x, y}, pixel))
        WalkClipped(*surface, fromX, fromY, x, y, pixel);
    dc->drawn = true;
    return TRUE;
}
