// The frame of a dialog as the classic look draws it: a raised border, the
// caption bar in its gradient with the caption text, and the close box. Only
// a display that draws no frames of its own (the headless one) needs this
// picture; under a window manager the frame is the manager's.
#include <algorithm>
#include <iterator>

#include "user/dialog.h"

namespace port::user {
namespace {

constexpr uint32_t kActiveLeft = 0x0A246A, kActiveRight = 0xA6CAF0;
constexpr uint32_t kInactiveLeft = 0x808080, kInactiveRight = 0xC0C0C0;
constexpr uint32_t kActiveText = 0xFFFFFF, kInactiveText = 0xD4D0C8;
constexpr int kCloseWidth = 16, kCloseHeight = 14;
constexpr int kCloseMargin = 2;  // from the caption's top and right ends
constexpr int kTextIndent = 3;

// The close glyph, 8 × 7, as the classic caption buttons show it.
// clang-format off
constexpr const char* kCloseGlyph[] = {
    "XX    XX",
    " XX  XX ",
    "  XXXX  ",
    "   XX   ",
    "  XXXX  ",
    " XX  XX ",
    "XX    XX",
};
// clang-format on

uint32_t Mix(uint32_t from, uint32_t to, int step, int steps) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = static_cast<int>((from >> shift) & 0xFF),
            b = static_cast<int>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(a + (b - a) * step / steps) << shift;
    }
    return out;
}

void PaintCloseBox(gdi::Surface& picture, const RECT& box, bool pressed) {
    FillBox(picture, box, colours::kFace);
    int shift = pressed ? 1 : 0;
    if (pressed) {
        Ring(picture, box, colours::kDarkShadow, colours::kHighlight);
        Ring(picture, Inflated(box, -1), colours::kShadow, colours::kLight);
    } else {
        RaisedEdge(picture, box, colours::kHighlight, colours::kLight);
    }
    int glyphWidth = 8, glyphHeight = static_cast<int>(std::size(kCloseGlyph));
    int x0 = box.left + (box.right - box.left - glyphWidth) / 2 + shift;
    int y0 = box.top + (box.bottom - box.top - glyphHeight) / 2 + shift;
    for (int row = 0; row < glyphHeight; ++row)
        for (int col = 0; col < glyphWidth; ++col)
            if (kCloseGlyph[row][col] == 'X') picture.Set(x0 + col, y0 + row, colours::kText);
}

}  // namespace

RECT CloseBoxRect(int width, const RECT& frame) {
    int right = width - frame.right - kCloseMargin;
    int top = frame.left + kCloseMargin;  // the caption starts inside the border
    return RECT{right - kCloseWidth, top, right, top + kCloseHeight};
}

void PaintFrame(gdi::Surface& picture, const RECT& frame, const FrameLook& look) {
    int width = picture.width, height = picture.height;
    FillBox(picture, RECT{0, 0, width, height}, colours::kFace);
    RaisedEdge(picture, RECT{0, 0, width, height}, colours::kLight, colours::kHighlight);
    // The caption band lies between the border and the client area, less a
    // line of face colour above the client.
    int border = frame.left;
    RECT band{border, border, width - frame.right, frame.top - 1};
    if (band.bottom <= band.top || band.right <= band.left) return;
    uint32_t left = look.active ? kActiveLeft : kInactiveLeft;
    uint32_t right = look.active ? kActiveRight : kInactiveRight;
    int span = std::max(1, static_cast<int>(band.right - band.left - 1));
    for (int x = band.left; x < band.right; ++x) {
        uint32_t colour = Mix(left, right, x - band.left, span);
        for (int y = band.top; y < band.bottom; ++y) picture.Set(x, y, colour);
    }
    RECT textBox{band.left + kTextIndent, band.top, band.right, band.bottom};
    if (look.closeBox) {
        RECT box = CloseBoxRect(width, frame);
        textBox.right = box.left - kCloseMargin;
        PaintCloseBox(picture, box, look.closePressed);
    }
    if (look.font != nullptr)
        DrawBoxedText(picture, *look.font, textBox, look.caption, Align::Left, false, true,
                      look.active ? kActiveText : kInactiveText, true);
}

}  // namespace port::user
