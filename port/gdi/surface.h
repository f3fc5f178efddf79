// A drawing surface: the pixels of a bitmap or of a window's client area,
// 32-bit 0x00RRGGBB. A monochrome surface holds only black and white.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include <windows.h>

namespace port::gdi {

// Pixels start on a 64-byte line. A block copy between two surfaces is then
// between addresses that differ by whole lines, which the processor's string
// copy needs for its full speed: off by 16 bytes, the copy of a face takes
// about twice as long.
template <class T>
struct LineAligned {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};
    LineAligned() = default;
    template <class U>
    constexpr LineAligned(const LineAligned<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
    void deallocate(T* p, size_t) noexcept { ::operator delete(p, kAlignment); }
    template <class U>
    bool operator==(const LineAligned<U>&) const noexcept { return true; }
};
using Pixels = std::vector<uint32_t, LineAligned<uint32_t>>;

struct Surface {
    int width = 0;
    int height = 0;
    bool mono = false;
    Pixels pixels;

    Surface() = default;
    Surface(int w, int h, bool isMono, uint32_t fill = 0)
        : width(w), height(h), mono(isMono), pixels(static_cast<size_t>(w) * h, fill) {}

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Stores a display pixel; a monochrome surface keeps white as white and
    // turns every other colour black, as a colour-to-mono copy does.
    void Set(int x, int y, uint32_t pixel) {
        if (!Contains(x, y)) return;
        if (mono) pixel = (pixel & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFF : 0;
        pixels[static_cast<size_t>(y) * width + x] = pixel;
    }
};

inline uint32_t PixelFromColorRef(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorRefFromPixel(uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

}  // namespace port::gdi
