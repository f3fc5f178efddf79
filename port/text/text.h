// The layer's text engine: fonts by family name and point size, their
// metrics, and single-line UTF-16 text measured and drawn onto a Surface.
// Menus and dialogs draw their texts through it.
//
// Nothing of the font stack (FreeType, fontconfig) is loaded until a Font is
// first asked for its metrics, a measure or a drawing; a Font that is only
// constructed costs nothing. Once loaded, the stack and every face opened
// stay until the process ends. Fonts are cheap to copy: copies share the
// opened face.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/surface.h"

namespace port::text {

struct Size {
    int width = 0;
    int height = 0;
};

// Pixel metrics of an opened font, as the platform's text metrics give them.
// Row 0 of a line is its top; the baseline lies under row ascent - 1.
struct Metrics {
    int ascent = 0;        // rows above the baseline
    int descent = 0;       // rows below it
    int height = 0;        // ascent + descent: the height of one line of text
    int lineHeight = 0;    // height plus the font's external leading
    int averageWidth = 0;  // the font's own average character width
    // Dialog base units of a dialog in this font: the average width of
    // "A".."Z" "a".."z" rounded as the platform does, and the text height.
    int dialogBaseX = 0;
    int dialogBaseY = 0;
};

// Dialog units to pixels for a dialog in a font of these metrics: x units are
// quarters of dialogBaseX, y units eighths of dialogBaseY, rounded to nearest.
int DialogUnitsToPixelsX(const Metrics& metrics, int units);
int DialogUnitsToPixelsY(const Metrics& metrics, int units);

// How glyphs become pixels. Auto follows the font's own wish for the size
// (its grid-fitting table): for the Japanese gothic faces at menu sizes that
// is hinted monochrome, which reads like the bitmap strikes of the platform's
// own UI fonts; a font without such a wish is drawn in grey levels.
enum class Rendering { Auto, Mono, Grey };

struct Instance;  // an opened face at one size (text/engine.h)

class Font {
public:
    Font() = default;  // no face: draws nothing
    // `face` is a family name as a dialog template or LOGFONT gives it; the
    // platform's Japanese faces ("ＭＳ Ｐゴシック", "MS PGothic", "MS Gothic"...)
    // map to an installed Japanese gothic face, or to the sans face where no
    // face covers Japanese. Sizes are at 96 dots per inch: 9 points are 12
    // pixels.
    Font(std::u16string_view face, int points, Rendering rendering = Rendering::Auto);
    Font(std::string_view utf8Face, int points, Rendering rendering = Rendering::Auto);

    // Loads the font stack and the face on first call. False when no
    // installed face answers the name; such a font measures 0 and draws
    // nothing.
    bool Ok() const;
    int PixelHeight() const { return pixelHeight_; }
    // The family actually opened (e.g. "IPAPGothic"), empty when not Ok.
    std::string Family() const;
    // All zero when not Ok.
    Metrics GetMetrics() const;
    bool Monochrome() const;  // the rendering in effect

    // The advance of a line of text, and the line's height. A character the
    // face lacks is measured and drawn from an installed face that has it,
    // and only where none has it as this face's missing-glyph box; a lone
    // surrogate counts as U+FFFD.
    Size Measure(std::u16string_view text) const;
    // Draws one line with the top of its cell at (x, y), changing only
    // pixels inside `clip` (and the surface). `colour` is a surface pixel,
    // 0x00RRGGBB (gdi::PixelFromColorRef of a COLORREF). Returns the advance.
    int Draw(gdi::Surface& surface, int x, int y, std::u16string_view text, uint32_t colour,
             const RECT& clip) const;

    // Menu and button labels: "&X" draws X underlined, "&&" a literal "&".
    Size MeasureLabel(std::u16string_view label) const;
    void DrawLabel(gdi::Surface& surface, int x, int y, std::u16string_view label, uint32_t colour,
                   const RECT& clip, bool underline = true) const;

    // The same face and rendering at `factor` times the pixel height.
    Font Scaled(int factor) const;

  private:
    Instance* Open() const;

    std::string face_;  // UTF-8
    int pixelHeight_ = 0;
    Rendering rendering_ = Rendering::Auto;
    mutable bool opened_ = false;
    mutable std::shared_ptr<Instance> instance_;
};

// Sharp texts on an enlarged picture. While a capture lives (one at a time),
// fonts record the lines they are asked to draw instead of drawing them;
// DrawScaled then draws every recorded line onto the picture enlarged
// `factor` times, in its font at `factor` times the pixel height, at
// `factor` times its place and inside `factor` times its clip.
class ScaledTextCapture {
  public:
    explicit ScaledTextCapture(int factor);
    ~ScaledTextCapture();
    ScaledTextCapture(const ScaledTextCapture&) = delete;
    ScaledTextCapture& operator=(const ScaledTextCapture&) = delete;
    void DrawScaled(gdi::Surface& enlarged) const;

    struct Line {
        Font font;  // at the enlarged size
        int x, y;
        std::u16string text;
        uint32_t colour;
        RECT clip;
        bool label, underline;
    };
    void Record(Line line) { lines_.push_back(std::move(line)); }
    int Factor() const { return factor_; }

  private:
    int factor_;
    std::vector<Line> lines_;
};

// The layer keeps window texts in UTF-8 (its ANSI code page); templates and
// fonts speak UTF-16. A lone surrogate, or a byte that starts no valid UTF-8
// sequence, becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);

// A label with its prefixes taken out: `text` is what is shown, `accelerator`
// the index in it of the underlined character (the first "&X"), or -1. A
// lone "&" at the end is dropped.
struct Label {
    std::u16string text;
    int accelerator = -1;
};
Label ParseLabel(std::u16string_view label);

// The accelerator character of a label (the code point after its first
// single "&"), or 0 when it has none.
char32_t AcceleratorOf(std::u16string_view label);
// Whether a typed character or virtual-key code (for letters and digits the
// upper-case ASCII code) chooses the label; letters match in either case.
bool AcceleratorMatches(std::u16string_view label, char32_t key);

}  // namespace port::text
