// Makes res/tray.ico, the clock's notification-area icon: a green clock face
// on a grey square with lime marks at 12, 3, 6 and 9, in three images --
// 32 x 32 in 16 colours with hands at ten past ten, 32 x 32 in 256 shaded
// colours without hands, and the 16 x 16 tray image, drawn pixel by pixel.
// Deterministic: no randomness, only integer and fixed double arithmetic.
#include <cmath>
#include <cstdio>
#include <string>

#include "bmp_writer.h"

namespace {

using tools::Rgb;

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kSilver{192, 192, 192}, kGrey{128, 128, 128},
    kGreen{0, 128, 0}, kLime{0, 255, 0};

struct Picture {
    int size;
    std::vector<Rgb> px;
    std::vector<bool> transparent;
    explicit Picture(int s)
        : size(s), px(static_cast<size_t>(s) * s, kBlack), transparent(px.size(), false) {}
    Rgb& At(int x, int y) { return px[static_cast<size_t>(y) * size + x]; }
    void Fill(int x0, int x1, int y0, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) At(x, y) = c;
    }
};

// The face of both 32 x 32 images: a disc 24 pixels across, centred between
// pixels 15 and 16.
bool InFace(int x, int y) {
    double dx = x + 0.5 - 16.0, dy = y + 0.5 - 16.0;
    return dx * dx + dy * dy <= 12.0 * 12.0;
}

// Lime marks three pixels long at 12, 3, 6 and 9 o'clock.
void Marks32(Picture& p) {
    p.Fill(15, 16, 4, 6, kLime);
    p.Fill(25, 27, 15, 16, kLime);
    p.Fill(15, 16, 25, 27, kLime);
    p.Fill(4, 6, 15, 16, kLime);
}

// A hand from the centre at `degrees` clockwise from 12: silver, with grey
// shading on the pixel below each of its pixels.
void Hand(Picture& p, double degrees, int length) {
    const double pi = 3.14159265358979323846;
    double dx = std::sin(degrees * pi / 180.0), dy = -std::cos(degrees * pi / 180.0);
    std::vector<std::pair<int, int>> points;
    for (int step = 0; step <= length * 2; ++step) {
        double t = step / 2.0;
        int x = static_cast<int>(std::floor(16.0 + t * dx)),
            y = static_cast<int>(std::floor(16.0 + t * dy));
        points.emplace_back(x, y);
    }
    for (auto [x, y] : points)
        if (!(p.At(x, y + 1) == kSilver)) p.At(x, y + 1) = kGrey;
    for (auto [x, y] : points) p.At(x, y) = kSilver;
}

Picture Image16Colours() {
    Picture p(32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            Rgb c = (x + y) % 2 == 0 ? kGrey : kBlack;  // the checkered corners
            bool lit = x <= 1 || y <= 1, dark = x >= 30 || y >= 30;
            if (lit && dark)
                c = x + y < 31 ? kGrey : kBlack;  // bevels meet on the diagonal
            else if (lit)
                c = kGrey;
            else if (dark)
                c = kBlack;
            else if (InFace(x, y))
                c = kGreen;
            p.At(x, y) = c;
        }
    Marks32(p);
    Hand(p, 300.0, 6);  // the short hand toward 10
    Hand(p, 60.0, 9);   // the long hand toward 2
    p.Fill(15, 16, 15, 16, kSilver);
    return p;
}

uint8_t Level(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

Picture Image256Colours() {
    Picture p(32);
    const Rgb kHighlight{153, 204, 153}, kMiddle{102, 153, 102}, kShadow{51, 102, 51};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Greys from near-white at the top left toward dark grey, black
            // along the bottom and right edges.
            uint8_t g = Level(240 - (x + y) * 3);
            Rgb c{g, g, g};
            if (x >= 30 || y >= 30) c = kBlack;
            if (InFace(x, y)) {
                c = y < 11 ? kHighlight : y < 21 ? kMiddle : kShadow;
                // Horizontal grey streaks across the face, lighter at the top.
                if (y == 9 || y == 14 || y == 18 || y == 23) {
                    uint8_t s = Level(176 - y * 4 + (x % 3) * 8);
                    c = {s, s, s};
                }
            }
            p.At(x, y) = c;
        }
    Marks32(p);
    return p;
}

// The tray image, row by row. T transparent, W white, K black, S silver,
// D grey, G green, L lime.
const char* const kTrayRows[16] = {
    "TWWWWWWWWWWWWWWK",  // 0
    "TWSSSSGGLGGSSSSK",  // 1
    "TWDDDGGGLGGGDDDK",  // 2
    "TWSSGGGGGGGGGGSK",  // 3
    "TWDGGGGGGGGGGGDK",  // 4
    "TWGGGGGGGGGSSGGK",  // 5
    "TWGGGGSSGGSGGGGK",  // 6
    "TWLLGGGGSSGGGLLK",  // 7
    "TWGGGGGGGGGGGGGK",  // 8
    "TWGGGGGGGGGGGGGK",  // 9
    "TWSGGGGGGGGGGGSK",  // 10
    "TWDGGGGGGGGGGDDK",  // 11
    "TWSSSGGGLGGGSSSK",  // 12
    "TWDDDDGGLGGDDDDK",  // 13
    "TKKKKKKKKKKKKKKK",  // 14
    "TTTTTTTTTTTTTTTT",  // 15
};

Picture Image16x16() {
    const struct {
        char letter;
        Rgb colour;
    } kLetters[] = {{'W', kWhite}, {'K', kBlack}, {'S', kSilver},
                    {'D', kGrey},  {'G', kGreen}, {'L', kLime}};
    Picture p(16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            char letter = kTrayRows[y][x];
            p.transparent[static_cast<size_t>(y) * 16 + x] = letter == 'T';
            for (const auto& l : kLetters)
                if (l.letter == letter) p.At(x, y) = l.colour;
        }
    return p;
}

bool AddImage(std::vector<tools::IconFileImage>& images, const Picture& p, int bits,
              const std::vector<Rgb>& palette) {
    tools::IconFileImage image{p.size, p.size, bits, {}};
    if (!tools::MakeIconDib(p.px, p.transparent, p.size, p.size, bits, palette, image.dib))
        return false;
    images.push_back(std::move(image));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTPUT.ico\n");
        return 2;
    }
    std::vector<tools::IconFileImage> images;
    if (!AddImage(images, Image16Colours(), 4, tools::kStandard16) ||
        !AddImage(images, Image256Colours(), 8, {}) ||
        !AddImage(images, Image16x16(), 4, tools::kStandard16)) {
        std::fprintf(stderr, "make_icons: a picture does not fit its palette\n");
        return 1;
    }
    if (!tools::WriteFileBytes(argv[1], tools::MakeIcoFile(images))) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
