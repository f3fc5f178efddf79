// Makes res/frame.bmp, the clock face's 50 x 50 frame picture: a grained
// grey plate with lit top and left edges and a dark right and bottom band,
// a streaked green dial over columns and rows 5-44, and twelve hour marks.
// Deterministic: the grain comes from a fixed-seed generator.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bmp_writer.h"

namespace {

using tools::Rgb;

constexpr int kSize = 50;

// A small linear congruential generator: the same grain on every run.
struct Grain {
    uint32_t state = 0x51A7E5u;
    int Next(int range) {  // 0 .. range-1
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
    }
};

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
Rgb Grey(int v) {
    uint8_t g = Clamp(v & ~1);  // even levels keep the palette small
    return {g, g, g};
}
// The lit edges' greys, grain included, go no lighter than kLitMax.
constexpr int kLitMax = 228;
Rgb Lit(int v) {
    return Grey(std::min(v, kLitMax));
}
Rgb Green(int v) {
    v = std::clamp(v & ~1, 41, 147);
    return {Clamp(v), Clamp(v + 44 + (v > 100 ? 1 : 0)), Clamp(v)};
}
Rgb Blend(Rgb a, Rgb b, int eighths) {  // eighths of b over a
    auto mix = [&](int x, int y) { return Clamp((x * (8 - eighths) + y * eighths) / 8); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

void Plate(std::vector<Rgb>& px, Grain& grain) {
    int streak[kSize];
    for (int y = 0; y < kSize; ++y) streak[y] = grain.Next(31) - 15;
    for (int y = 0; y < kSize; ++y) {
        int base = y < kSize / 2 ? 127 : 66;
        for (int x = 0; x < kSize; ++x) {
            int v = base + streak[y] + grain.Next(9) - 4;
            Rgb c = Grey(v);
            // Lit top edge (rows 1-3) and left edge (columns 1-2); row 0 and
            // column 0 a paler outline.
            if (y >= 1 && y <= 3) c = Lit(228 - (y - 1) * 16 + grain.Next(5) - 2);
            if (x >= 1 && x <= 2 && y >= 1) c = Lit(224 - (x - 1) * 18 + grain.Next(5) - 2);
            if (y == 0 || (x == 0 && y < kSize)) c = Grey(168 + grain.Next(5));
            // The dark band along the right and bottom edges, its ends cut at
            // 45 degrees where it meets the lit edges.
            bool band = x >= kSize - 3 || y >= kSize - 3;
            bool litCorner = (y <= 3 || x <= 2) && x + y < kSize;
            if (band && !litCorner) {
                c = Grey(grain.Next(9));
                if (streak[y] > 9 && y < kSize - 3) c = Grey(30 + streak[y]);  // a darker streak
            }
            px[static_cast<size_t>(y) * kSize + x] = c;
        }
    }
}

void Dial(std::vector<Rgb>& px, Grain& grain) {
    const double centre = 25.0, radius = 20.0;
    int streak[kSize];
    for (int y = 0; y < kSize; ++y) streak[y] = grain.Next(25) - 12;
    for (int y = 5; y <= 44; ++y) {
        for (int x = 5; x <= 44; ++x) {
            // Coverage of the pixel by the disc, from 4 x 4 samples.
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    double dx = x + (sx + 0.5) / 4 - centre, dy = y + (sy + 0.5) / 4 - centre;
                    inside += dx * dx + dy * dy < radius * radius ? 1 : 0;
                }
            if (inside == 0) continue;
            // Lighter towards the top, darker towards the bottom, streaked.
            int v = 78 + (25 - y) + streak[y] + grain.Next(7) - 3;
            if (y < 12 && streak[y] > 6) v += 40;  // a highlight streak near the top
            Rgb green = Green(v);
            Rgb& p = px[static_cast<size_t>(y) * kSize + x];
            p = inside == 16 ? green : Blend(p, green, std::max(2, inside / 2) & ~1);
        }
    }
}

void Marks(std::vector<Rgb>& px) {
    auto fill = [&](int x0, int x1, int y0, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) px[static_cast<size_t>(y) * kSize + x] = c;
    };
    const Rgb bar{0, 255, 0}, dot{0, 212, 0};
    fill(24, 25, 6, 9, bar);    // 12
    fill(40, 43, 24, 25, bar);  // 3
    fill(24, 25, 40, 43, bar);  // 6
    fill(6, 9, 24, 25, bar);    // 9
    fill(33, 34, 8, 9, dot);    // 1
    fill(40, 41, 15, 16, dot);  // 2
    fill(40, 41, 33, 34, dot);  // 4
    fill(33, 34, 40, 41, dot);  // 5
    fill(8, 9, 33, 34, dot);    // 8
    fill(8, 9, 15, 16, dot);    // 10
    fill(15, 16, 8, 9, dot);    // 11
    // 7 o'clock, in slightly lighter greens.
    px[40 * kSize + 15] = {14, 203, 14};
    px[40 * kSize + 16] = {20, 208, 20};
    px[41 * kSize + 15] = {27, 214, 27};
    px[41 * kSize + 16] = {33, 219, 33};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_frame OUTPUT.bmp\n");
        return 2;
    }
    std::vector<Rgb> px(kSize * kSize);
    Grain grain;
    Plate(px, grain);
    Dial(px, grain);
    Marks(px);
    std::vector<uint8_t> dib;
    if (!tools::MakeDib8(px, kSize, kSize, dib)) {
        std::fprintf(stderr, "make_frame: more than 256 colours\n");
        return 1;
    }
    if (!tools::WriteBmpFile(argv[1], dib, 256 * 4)) {
        std::fprintf(stderr, "make_frame: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
