// Makes the icons that the Linux package installs into the hicolor theme: the
// clock's own face (the frame picture that make_frame.cpp draws: a grey
// plate with lit top and left edges and a dark right and bottom band, the
// green dial, twelve hour marks) with its three hands at 10:08:37, drawn
// afresh at each size from the face's geometry, so that every size is sharp,
// and once more as SVG for the scalable folder.
//
//   make_package_icons OUTDIR    writes OUTDIR/SIZExSIZE/apps/quorvane.png
//                                and OUTDIR/scalable/apps/quorvane.svg
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "png_writer.h"

namespace {

using tools::Rgb;

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kSamples = 8;  // 8 x 8 samples a pixel

// The face's geometry, in the 50 x 50 face's own units (y down); the hands'
// lengths and colours are the clock's, their angles those of 10:08:37.
constexpr double kFace = 50, kCentre = 25, kDialRadius = 20;
const Rgb kOutline{168, 168, 168}, kUpperPlate{126, 126, 126}, kLowerPlate{66, 66, 66},
    kBand{4, 4, 4}, kBar{0, 255, 0}, kDot{0, 212, 0};
struct Mark {
    double x0, y0, x1, y1;
    Rgb colour;
};
const Mark kMarks[] = {
    {24, 6, 26, 10, kBar},  {40, 24, 44, 26, kBar}, {24, 40, 26, 44, kBar}, {6, 24, 10, 26, kBar},
    {33, 8, 35, 10, kDot},  {40, 15, 42, 17, kDot}, {40, 33, 42, 35, kDot}, {33, 40, 35, 42, kDot},
    {15, 40, 17, 42, kDot}, {8, 33, 10, 35, kDot},  {8, 15, 10, 17, kDot},  {15, 8, 17, 10, kDot},
};
struct Hand {
    double degrees, length, width;  // width in face units
    double minPixels;               // ... and at least this many pixels wide
    Rgb colour;
};
// Drawn in this order: the second hand on top, as on the clock.
const Hand kHands[] = {
    {10 * 30 + 8 * 0.5, 12, 2.0, 1.6, {255, 255, 255}},
    {8 * 6, 19, 1.5, 1.3, {255, 255, 255}},
    {37 * 6, 19, 0.9, 1.0, {200, 200, 0}},
};

// The dial's green at height y, lighter towards the top, as in the frame.
Rgb DialGreen(double y) {
    int v = std::clamp(static_cast<int>(std::lround(78 + (kCentre - y))), 41, 147);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v + 44), static_cast<uint8_t>(v)};
}

double PointToSegment(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// One icon size. The plate's edges are whole pixels at every size (so that
// they stay crisp); dial, marks and hands are shapes, sampled.
class Face {
  public:
    explicit Face(int size)
        : size_(size),
          unit_(size / kFace),
          outline_(static_cast<int>(std::lround(unit_))),
          litTop_(std::max(outline_ + 1, static_cast<int>(std::lround(4 * unit_)))),
          litLeft_(std::max(outline_ + 1, static_cast<int>(std::lround(3 * unit_)))),
          band_(std::max(1, static_cast<int>(std::lround(3 * unit_)))) {}

    std::vector<uint8_t> Rgba() const {
        std::vector<uint8_t> out;
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) {
                int sum[3] = {};
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        Rgb c = At(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
                        sum[0] += c.r;
                        sum[1] += c.g;
                        sum[2] += c.b;
                    }
                for (int s : sum) out.push_back(static_cast<uint8_t>(s / (kSamples * kSamples)));
                out.push_back(255);
            }
        return out;
    }

  private:
    // The colour at a point in pixels.
    Rgb At(double px, double py) const {
        double fx = px / unit_, fy = py / unit_;  // in face units
        Rgb c = Plate(px, py);
        if (std::hypot(fx - kCentre, fy - kCentre) < kDialRadius) c = DialGreen(fy);
        for (const Mark& m : kMarks)
            if (InMark(m, px, py)) c = m.colour;
        for (const Hand& h : kHands) {
            double rad = h.degrees * std::numbers::pi / 180;
            double ex = kCentre + h.length * std::sin(rad), ey = kCentre - h.length * std::cos(rad);
            double width = std::max(h.width * unit_, h.minPixels);
            if (PointToSegment(px, py, kCentre * unit_, kCentre * unit_, ex * unit_, ey * unit_) <
                width / 2)
                c = h.colour;
        }
        return c;
    }

    Rgb Plate(double px, double py) const {
        int x = static_cast<int>(px), y = static_cast<int>(py);
        bool lit = y < litTop_ || x < litLeft_;
        // The dark band along the right and bottom edges, its ends cut at 45
        // degrees where it meets the lit edges.
        if ((x >= size_ - band_ || y >= size_ - band_) && !(lit && px + py < size_)) return kBand;
        if (x < outline_ || y < outline_) return kOutline;
        if (y < litTop_) return Lerp(228, 196, y - outline_, litTop_ - outline_);
        if (x < litLeft_) return Lerp(224, 206, x - outline_, litLeft_ - outline_);
        return py < kCentre * unit_ ? kUpperPlate : kLowerPlate;
    }

    static Rgb Lerp(int from, int to, int step, int steps) {
        int v = steps <= 1 ? from : from + (to - from) * step / (steps - 1);
        return {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)};
    }

    // Below a pixel, the hour bars grow to one about their own centre, and
    // the dots are left out: at 16 pixels they would ring the dial like grain.
    bool InMark(const Mark& m, double px, double py) const {
        if ((m.x1 - m.x0) * unit_ < 1 && m.colour == kDot) return false;
        double cx = (m.x0 + m.x1) / 2 * unit_, cy = (m.y0 + m.y1) / 2 * unit_;
        double w = std::max((m.x1 - m.x0) * unit_, 1.0), h = std::max((m.y1 - m.y0) * unit_, 1.0);
        return std::abs(px - cx) < w / 2 && std::abs(py - cy) < h / 2;
    }

    int size_;
    double unit_;
    int outline_, litTop_, litLeft_, band_;
};

std::string Hex(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The same face as SVG, in face units.
std::string Svg() {
    std::string s;
    auto add = [&](const std::string& line) { s += line + "\n"; };
    auto num = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", v);
        std::string t = text;
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
        return t;
    };
    auto rect = [&](double x, double y, double w, double h, const std::string& fill) {
        add("  <rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
            num(h) + "\" fill=\"" + fill + "\"/>");
    };
    add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"50\" viewBox=\"0 0 50 "
        "50\">");
    add("  <title>Quorvane</title>");
    add("  <defs>");
    add("    <linearGradient id=\"top\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
        "stop-color=\"#e4e4e4\"/><stop offset=\"1\" stop-color=\"#c4c4c4\"/></linearGradient>");
    add("    <linearGradient id=\"left\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"><stop offset=\"0\" "
        "stop-color=\"#e0e0e0\"/><stop offset=\"1\" stop-color=\"#cecece\"/></linearGradient>");
    add("    <linearGradient id=\"dial\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
        "stop-color=\"" +
        Hex(DialGreen(kCentre - kDialRadius)) +
        "\"/><stop offset=\"1\" "
        "stop-color=\"" +
        Hex(DialGreen(kCentre + kDialRadius)) + "\"/></linearGradient>");
    add("  </defs>");
    rect(0, 0, kFace, kCentre, Hex(kUpperPlate));
    rect(0, kCentre, kFace, kCentre, Hex(kLowerPlate));
    rect(0, 0, kFace, 1, Hex(kOutline));
    rect(0, 0, 1, kFace, Hex(kOutline));
    rect(1, 1, kFace - 1, 3, "url(#top)");
    rect(1, 4, 2, kFace - 4, "url(#left)");
    add("  <polygon points=\"50,0 50,50 0,50 3,47 47,47 47,3\" fill=\"" + Hex(kBand) + "\"/>");
    add("  <circle cx=\"25\" cy=\"25\" r=\"20\" fill=\"url(#dial)\"/>");
    for (const Mark& m : kMarks) rect(m.x0, m.y0, m.x1 - m.x0, m.y1 - m.y0, Hex(m.colour));
    for (const Hand& h : kHands) {
        double rad = h.degrees * std::numbers::pi / 180;
        add("  <line x1=\"25\" y1=\"25\" x2=\"" + num(kCentre + h.length * std::sin(rad)) +
            "\" y2=\"" + num(kCentre - h.length * std::cos(rad)) + "\" stroke=\"" + Hex(h.colour) +
            "\" stroke-width=\"" + num(h.width) + "\" stroke-linecap=\"round\"/>");
    }
    add("</svg>");
    return s;
}

bool Write(const std::filesystem::path& folder, const std::string& sizeName,
           const std::string& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::path dir = folder / sizeName / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::string path = (dir / file).string();
    if (error || !tools::WriteFileBytes(path, bytes)) {
        std::fprintf(stderr, "make_package_icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_package_icons OUTDIR\n");
        return 2;
    }
    for (int size : kSizes) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        if (!Write(argv[1], name, "quorvane.png",
                   tools::MakePngFile(Face(size).Rgba(), size, size)))
            return 1;
    }
    std::string svg = Svg();
    return Write(argv[1], "scalable", "quorvane.svg", std::vector<uint8_t>(svg.begin(), svg.end()))
               ? 0
               : 1;
}
