// Drawing helpers of the dialog painters: texts placed in a box or wrapped
// to its width.
#include <algorithm>

#include "user/dialog.h"

namespace port::user {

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
