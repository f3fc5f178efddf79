// Fonts: opening on first use, measuring, and drawing lines and labels by
// blending each glyph's coverage into the surface, clipped.
#include <algorithm>

#include "text/engine.h"

namespace port::text {
namespace {

constexpr int kMaxPoints = 720;

// a × b / c rounded to nearest, halves away from zero, as the platform's
// MulDiv rounds point sizes and dialog units.
int RoundedMulDiv(long long a, long long b, long long c) {
    long long p = a * b;
    long long q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(std::clamp<long long>(q, INT32_MIN, INT32_MAX));
}

// The clip rectangle within the surface, with 64-bit edges so that far-off
// coordinates compare without overflow.
struct Box {
    long long left, top, right, bottom;
};

Box ClipBox(const gdi::Surface& surface, const RECT& clip) {
    return {std::max<long long>(clip.left, 0), std::max<long long>(clip.top, 0),
            std::min<long long>(clip.right, surface.width),
            std::min<long long>(clip.bottom, surface.height)};
}

void Blend(gdi::Surface& surface, int x, int y, uint32_t colour, int alpha) {
    if (alpha == 0) return;
    // A monochrome surface takes a pixel only where the glyph is mostly ink.
    if (alpha == 255 || surface.mono) {
        if (alpha >= 128) surface.Set(x, y, colour);
        return;
    }
    uint32_t under = surface.At(x, y);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t d = (under >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
        out |= ((d * (255 - alpha) + s * alpha + 127) / 255) << shift;
    }
    surface.Set(x, y, out);
}

// Coverage `width` × `rows` at (x, y), or a solid block when coverage is null.
void Paint(gdi::Surface& surface, const Box& box, long long x, long long y, int width, int rows,
           const uint8_t* coverage, uint32_t colour) {
    long long r0 = std::max(0LL, box.top - y), r1 = std::min<long long>(rows, box.bottom - y);
    long long c0 = std::max(0LL, box.left - x), c1 = std::min<long long>(width, box.right - x);
    for (long long r = r0; r < r1; ++r)
        for (long long c = c0; c < c1; ++c)
            Blend(surface, static_cast<int>(x + c), static_cast<int>(y + r), colour,
                  coverage != nullptr ? coverage[r * width + c] : 255);
}

}  // namespace

int DialogUnitsToPixelsX(const Metrics& metrics, int units) {
    return RoundedMulDiv(units, metrics.dialogBaseX, 4);
}
int DialogUnitsToPixelsY(const Metrics& metrics, int units) {
    return RoundedMulDiv(units, metrics.dialogBaseY, 8);
}

Font::Font(std::string_view utf8Face, int points, Rendering rendering)
    : face_(utf8Face), rendering_(rendering) {
    if (points > 0 && points <= kMaxPoints) pixelHeight_ = RoundedMulDiv(points, 96, 72);
}

Font::Font(std::u16string_view face, int points, Rendering rendering)
    : Font(Utf8FromUtf16(face), points, rendering) {}

Instance* Font::Open() const {
    if (!opened_) {
        opened_ = true;
        if (pixelHeight_ > 0) instance_ = OpenInstance(face_, pixelHeight_, rendering_);
    }
    return instance_.get();
}

bool Font::Ok() const {
    return Open() != nullptr;
}

std::string Font::Family() const {
    Instance* instance = Open();
    return instance != nullptr ? instance->family : std::string();
}

Metrics Font::GetMetrics() const {
    Instance* instance = Open();
    return instance != nullptr ? instance->metrics : Metrics{};
}

bool Font::Monochrome() const {
    Instance* instance = Open();
    return instance != nullptr && instance->mono;
}

Size Font::Measure(std::u16string_view text) const {
    Instance* instance = Open();
    if (instance == nullptr) return {};
    long long width = 0;
    for (size_t at = 0; at < text.size();) {
        CodePoint cp = NextCodePoint(text, at);
        at += cp.units;
        width += instance->GlyphFor(cp.value).advance;
    }
    return {static_cast<int>(std::min<long long>(width, INT32_MAX)), instance->metrics.height};
}

int Font::Draw(gdi::Surface& surface, int x, int y, std::u16string_view text, uint32_t colour,
               const RECT& clip) const {
    Instance* instance = Open();
    if (instance == nullptr) return 0;
    if (CaptureLine(*this, x, y, text, colour, clip, false, false)) return Measure(text).width;
    Box box = ClipBox(surface, clip);
    long long pen = x;
    long long baseline = static_cast<long long>(y) + instance->metrics.ascent;
    for (size_t at = 0; at < text.size();) {
        CodePoint cp = NextCodePoint(text, at);
        at += cp.units;
        const Glyph& glyph = instance->GlyphFor(cp.value);
        if (!glyph.coverage.empty())
            Paint(surface, box, pen + glyph.left, baseline - glyph.top, glyph.width, glyph.rows,
                  glyph.coverage.data(), colour);
        pen += glyph.advance;
    }
    return static_cast<int>(std::min<long long>(pen - x, INT32_MAX));
}

Size Font::MeasureLabel(std::u16string_view label) const {
    return Measure(ParseLabel(label).text);
}

void Font::DrawLabel(gdi::Surface& surface, int x, int y, std::u16string_view label,
                     uint32_t colour, const RECT& clip, bool underline) const {
    Instance* instance = Open();
    if (instance == nullptr) return;
    if (CaptureLine(*this, x, y, label, colour, clip, true, underline)) return;
    Label parsed = ParseLabel(label);
    Draw(surface, x, y, parsed.text, colour, clip);
    if (!underline || parsed.accelerator < 0) return;
    std::u16string_view text = parsed.text;
    size_t at = static_cast<size_t>(parsed.accelerator);
    size_t units = NextCodePoint(text, at).units;
    long long start = static_cast<long long>(x) + Measure(text.substr(0, at)).width;
    int width = Measure(text.substr(at, units)).width;
    Paint(surface, ClipBox(surface, clip), start,
          static_cast<long long>(y) + instance->underlineRow, width, instance->underlineThickness,
          nullptr, colour);
}

Font Font::Scaled(int factor) const {
    Font scaled;
    scaled.face_ = face_;
    scaled.rendering_ = rendering_;
    scaled.pixelHeight_ = factor > 0 ? pixelHeight_ * factor : 0;
    return scaled;
}

}  // namespace port::text
