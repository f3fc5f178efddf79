// Test access to window pixels, and .bmp dumps of them.
#include <cstdio>

#include "port/testing.h"
#include "user/compose.h"
#include "user/scaled_paint.h"
#include "user/window.h"

namespace port::testing {

// What the screen shows of the window: its shown children's drawing over its own.
std::vector<uint32_t> WindowPixels(HWND hwnd) {
    gdi::Surface composed;
    const gdi::Surface* shown = user::ShownPicture(hwnd, composed);
    if (shown == nullptr) return {};
    return std::vector<uint32_t>(shown->pixels.begin(), shown->pixels.end());
}

uint32_t WindowPixel(HWND hwnd, int x, int y) {
    uint32_t pixel = 0;
    return user::ShownPixel(hwnd, x, y, pixel) ? pixel : 0xFFFFFFFF;
}

std::vector<uint32_t> ScaledWindowPixels(HWND hwnd, int factor) {
    gdi::Surface picture;
    if (!user::ScaledPicture(hwnd, factor, picture)) return {};
    return std::vector<uint32_t>(picture.pixels.begin(), picture.pixels.end());
}

bool WriteBmp(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
    int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + static_cast<size_t>(stride) * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            uint8_t* out = &file[54 + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3];
            out[0] = p & 0xFF;
            out[1] = (p >> 8) & 0xFF;
            out[2] = (p >> 16) & 0xFF;
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace port::testing
