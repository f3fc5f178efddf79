// Drawing helpers of the dialog painters: boxes, the rings of 3-D edges, the
// dotted focus rectangle, and texts placed in a box or wrapped to its width.
#include <algorithm>

#include "user/dialog.h"

namespace port::user {

void FillBox(gdi::Surface& surface, const RECT& box, uint32_t colour) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) surface.Set(x, y, colour);
}

void Ring(gdi::Surface& surface, const RECT& box, uint32_t topLeft, uint32_t bottomRight) {
    if (box.right <= box.left || box.bottom <= box.top) return;
    for (int x = box.left; x < box.right; ++x) {
        surface.Set(x, box.top, topLeft);
        surface.Set(x, box.bottom - 1, bottomRight);
    }
    for (int y = box.top; y < box.bottom - 1; ++y) {
        surface.Set(box.left, y, topLeft);
        surface.Set(box.right - 1, y, bottomRight);
    }
    // The bottom-left corner belongs to the dark side, as the platform draws it.
    surface.Set(box.left, box.bottom - 1, bottomRight);
}

RECT Inflated(const RECT& box, int by) {
    return RECT{box.left - by, box.top - by, box.right + by, box.bottom + by};
}

RECT RaisedEdge(gdi::Surface& surface, const RECT& box, uint32_t outerTopLeft,
                uint32_t innerTopLeft) {
    Ring(surface, box, outerTopLeft, colours::kDarkShadow);
    RECT inner = Inflated(box, -1);
    Ring(surface, inner, innerTopLeft, colours::kShadow);
    return Inflated(inner, -1);
}

void FocusRing(gdi::Surface& surface, const RECT& box) {
    // Every other pixel, counted along the ring from its top-left corner.
    auto dot = [&](int x, int y) {
        if (((x - box.left) + (y - box.top)) % 2 == 0) surface.Set(x, y, colours::kText);
    };
    for (int x = box.left; x < box.right; ++x) {
        dot(x, box.top);
        dot(x, box.bottom - 1);
    }
    for (int y = box.top + 1; y < box.bottom - 1; ++y) {
        dot(box.left, y);
        dot(box.right - 1, y);
    }
}

std::vector<std::u16string> WrapLines(const text::Font& font, std::u16string_view text, int width,
                                      bool label) {
    auto measure = [&](std::u16string_view line) {
        return (label ? font.MeasureLabel(line) : font.Measure(line)).width;
    };
    std::vector<std::u16string> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find(u'\n', start), text.size());
        std::u16string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.remove_suffix(1);
        std::u16string line;
        bool first = true;
        for (size_t at = 0; at <= paragraph.size();) {
            size_t space = std::min(paragraph.find(u' ', at), paragraph.size());
            std::u16string_view word = paragraph.substr(at, space - at);
            std::u16string candidate =
                first ? std::u16string(word) : line + u' ' + std::u16string(word);
            if (first || measure(candidate) <= width) {
                line = std::move(candidate);
            } else {
                lines.push_back(std::move(line));
                line = std::u16string(word);
            }
            first = false;
            at = space + 1;
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void DrawBoxedText(gdi::Surface& surface, const text::Font& font, const RECT& box,
                   std::u16string_view text, Align align, bool label, bool enabled, uint32_t colour,
                   bool centreVertically) {
    text::Size size = label ? font.MeasureLabel(text) : font.Measure(text);
    int width = box.right - box.left;
    int x = box.left;
    if (align == Align::Centre) x += (width - size.width) / 2;
    if (align == Align::Right) x += width - size.width;
    int y = centreVertically ? box.top + (box.bottom - box.top - size.height) / 2 : box.top;
    auto draw = [&](int dx, uint32_t ink) {
        RECT clip{box.left + dx, box.top + dx, box.right + dx, box.bottom + dx};
        if (label)
            font.DrawLabel(surface, x + dx, y + dx, text, ink, clip);
        else
            font.Draw(surface, x + dx, y + dx, text, ink, clip);
    };
    // Greyed text is embossed: a highlight one pixel down and right, then
    // the shadow colour over it.
    if (!enabled) draw(1, colours::kHighlight);
    draw(0, enabled ? colour : colours::kShadow);
}

}  // namespace port::user
