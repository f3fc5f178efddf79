// A drawing surface: the pixels of a bitmap or of a window's client area,
// 32-bit 0x00RRGGBB. A monochrome surface holds only black and white.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

namespace port::gdi {

// The pixels of a surface. A copy shares them - a block copy of a whole
// surface onto another of its size is one - and the first change made
// through either makes its pixels its own (copy on write). A redraw that
// copies its back buffer onto the window thus moves no pixel, and the window
// still shows that picture whatever is drawn in the back buffer next. Only
// the non-const accessors change pixels, and each makes them its own first;
// the const ones only read, shared or not.
//
// Pixels start on a 64-byte line. A block copy between two surfaces is then
// between addresses that differ by whole lines, which the processor's string
// copy needs for its full speed: off by 16 bytes, the copy of a face takes
// about 40 % longer. A few blocks given back are kept for the next of
// their size, so that a redraw allocates nothing.
class Pixels {
public:
    Pixels() noexcept = default;
    Pixels(size_t count, uint32_t fill);
    Pixels(const Pixels& other) noexcept : block_(other.block_), pixels_(other.pixels_) {
        if (block_ != nullptr) ++block_->refs;
    }
    Pixels(Pixels&& other) noexcept : block_(other.block_), pixels_(other.pixels_) { other.Forget(); }
    Pixels& operator=(const Pixels& other) noexcept {
        if (this != &other) {
            if (other.block_ != nullptr) ++other.block_->refs;
            Release(block_);
            block_ = other.block_;
            pixels_ = other.pixels_;
        }
        return *this;
    }
    Pixels& operator=(Pixels&& other) noexcept {
        if (this != &other) {
            Release(block_);
            block_ = other.block_;
            pixels_ = other.pixels_;
            other.Forget();
        }
        return *this;
    }
    ~Pixels() { Release(block_); }

    size_t size() const { return block_ != nullptr ? block_->count : 0; }
    const uint32_t* data() const { return pixels_; }
    const uint32_t* begin() const { return data(); }
    const uint32_t* end() const { return data() + size(); }
    const uint32_t& operator[](size_t i) const { return pixels_[i]; }

    uint32_t* data() {
        if (block_ != nullptr && block_->refs > 1) Unshare();
        return pixels_;
    }
    uint32_t& operator[](size_t i) { return data()[i]; }
    // As a vector's: `count` pixels, those kept first and then zeros.
    void resize(size_t count);
    void assign(const uint32_t* first, const uint32_t* last);

private:
    struct Block {
        size_t refs;
        size_t count;
        uint32_t* pixels;  // on a 64-byte line, just after the block's own
    };
    static Block* Take(size_t count);  // refs 1, pixels unset
    static void Release(Block* block) {
        if (block != nullptr && --block->refs == 0) GiveBack(block);
    }
    static void GiveBack(Block* block);
    void Unshare();
    void Hold(Block* block) {
        block_ = block;
        pixels_ = block->pixels;
    }
    void Forget() {
        block_ = nullptr;
        pixels_ = nullptr;
    }

    Block* block_ = nullptr;
    uint32_t* pixels_ = nullptr;  // the block's, held here for one load less on every draw
};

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
