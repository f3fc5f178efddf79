// Texts of an enlarged picture drawn by the font stack at the enlarged size:
// the lines a painter draws while a capture lives are kept, and drawn again
// onto the enlarged picture in fonts of the enlarged pixel height.
#include <algorithm>

#include "text/engine.h"

namespace port::text {
namespace {

ScaledTextCapture* g_capture = nullptr;

LONG Times(LONG value, int factor) {
    return static_cast<LONG>(
        std::clamp<long long>(static_cast<long long>(value) * factor, INT32_MIN, INT32_MAX));
}

}  // namespace

ScaledTextCapture::ScaledTextCapture(int factor) : factor_(std::max(factor, 1)) {
    if (g_capture == nullptr) g_capture = this;
}

ScaledTextCapture::~ScaledTextCapture() {
    if (g_capture == this) g_capture = nullptr;
}

void ScaledTextCapture::DrawScaled(gdi::Surface& enlarged) const {
    // The lines are drawn for real: no capture while they are.
    ScaledTextCapture* live = g_capture;
    g_capture = nullptr;
    for (const Line& line : lines_) {
        RECT clip{Times(line.clip.left, factor_), Times(line.clip.top, factor_),
                  Times(line.clip.right, factor_), Times(line.clip.bottom, factor_)};
        int x = Times(line.x, factor_), y = Times(line.y, factor_);
        if (line.label)
            line.font.DrawLabel(enlarged, x, y, line.text, line.colour, clip, line.underline);
        else
            line.font.Draw(enlarged, x, y, line.text, line.colour, clip);
    }
    g_capture = live;
}

bool CaptureLine(const Font& font, int x, int y, std::u16string_view text, uint32_t colour,
                 const RECT& clip, bool label, bool underline) {
    if (g_capture == nullptr) return false;
    g_capture->Record(ScaledTextCapture::Line{font.Scaled(g_capture->Factor()), x, y,
                                              std::u16string(text), colour, clip, label,
                                              underline});
    return true;
}

}  // namespace port::text
