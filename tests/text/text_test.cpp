// The text engine: faces found by name, metrics at menu size, measuring,
// drawing clipped and blended, accelerator underlines, bad text, loading on
// first use, and a picture of the program's menu and dialog texts.
#include <climits>

#include <gtest/gtest.h>

#include "port/testing.h"
#include "text/text.h"

namespace {

using port::gdi::Surface;
using port::text::Font;
using port::text::Metrics;
using port::text::Rendering;

constexpr uint32_t kPaper = 0xD4D0C8;
constexpr uint32_t kInk = 0x000000;
constexpr char16_t kFace[] = u"ＭＳ Ｐゴシック";

const std::u16string kSamples[] = {
    u"常に最前面に表示(&T)",
    u"ﾊﾞｰｼﾞｮﾝ情報(&A)",
    u"終了(&X)",
    u"Quorvane  Ver.1.00 (Build no.01)",
};

Font MenuFont(Rendering rendering = Rendering::Auto) {
    return Font(kFace, 9, rendering);
}

RECT Whole(const Surface& s) {
    return RECT{0, 0, s.width, s.height};
}

// The bounding box of the pixels that differ between two pictures.
struct Changes {
    int count = 0;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
};

Changes Compare(const Surface& a, const Surface& b) {
    Changes c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                ++c.count;
                c.left = std::min(c.left, x), c.right = std::max(c.right, x);
                c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
            }
    return c;
}

TEST(TextEngine, LoadsOnFirstMeasureNotBefore) {
    Font unset;
    Font font = MenuFont();
    Font copy = font;
    EXPECT_EQ(font.PixelHeight(), 12);
    EXPECT_FALSE(port::testing::TextEngineLoaded());
    EXPECT_GT(copy.Measure(u"終了").width, 0);
    EXPECT_TRUE(port::testing::TextEngineLoaded());
}

TEST(Font, PlatformFacesMapToInstalledGothics) {
    const struct {
        std::u16string face;
        std::string family;
    } cases[] = {
        {u"ＭＳ Ｐゴシック", "IPAPGothic"}, {u"MS PGothic", "IPAPGothic"},
        {u"ms pgothic", "IPAPGothic"},      {u"MS UI Gothic", "IPAPGothic"},
        {u"ＭＳ ゴシック", "IPAGothic"},    {u"MS Gothic", "IPAGothic"},
        {u"IPAPGothic", "IPAPGothic"},      {u"ipagothic", "IPAGothic"},
    };
    for (const auto& c : cases) {
        Font font(c.face, 9);
        EXPECT_TRUE(font.Ok()) << c.family;
        EXPECT_EQ(font.Family(), c.family);
    }
}

TEST(Font, MissingFaceOrSizeFailsAndDrawsNothing) {
    const Font fonts[] = {Font(u"No Such Face Anywhere", 9),
                          Font(u"", 9),
                          Font(kFace, 0),
                          Font(kFace, -9),
                          Font(kFace, 100000),
                          Font()};
    for (const Font& font : fonts) {
        Surface surface(60, 20, false, kPaper);
        Surface before = surface;
        EXPECT_FALSE(font.Ok());
        EXPECT_EQ(font.Family(), "");
        EXPECT_EQ(font.GetMetrics().height, 0);
        EXPECT_EQ(font.Measure(u"終了").width, 0);
        EXPECT_EQ(font.Draw(surface, 0, 0, u"終了", kInk, Whole(surface)), 0);
        font.DrawLabel(surface, 0, 0, u"終了(&X)", kInk, Whole(surface));
        EXPECT_EQ(Compare(before, surface).count, 0);
    }
}

TEST(Font, PointsBecomePixelsAt96Dpi) {
    const int cases[][2] = {{1, 1}, {8, 11}, {9, 12}, {10, 13}, {12, 16}, {72, 96}};
    for (const auto& c : cases) {
        Font font(kFace, c[0]);
        EXPECT_EQ(font.PixelHeight(), c[1]) << c[0] << " points";
        EXPECT_TRUE(font.Ok());
    }
}

TEST(Font, MetricsAtNinePointsFitATwelvePixelFace) {
    Metrics m = MenuFont().GetMetrics();
    EXPECT_GE(m.ascent, 9);
    EXPECT_LE(m.ascent, 12);
    EXPECT_GE(m.descent, 1);
    EXPECT_LE(m.descent, 4);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GE(m.height, 12);
    EXPECT_LE(m.height, 15);
    EXPECT_GE(m.lineHeight, m.height);
    EXPECT_LE(m.lineHeight, m.height + 3);
    EXPECT_GE(m.averageWidth, 4);
    EXPECT_LE(m.averageWidth, 8);
    EXPECT_GE(m.dialogBaseX, 5);
    EXPECT_LE(m.dialogBaseX, 9);
    EXPECT_EQ(m.dialogBaseY, m.height);
    // Larger points, larger everything.
    Metrics big = Font(kFace, 18).GetMetrics();
    EXPECT_GT(big.height, m.height);
    EXPECT_GT(big.dialogBaseX, m.dialogBaseX);
}

TEST(Font, MeasureGrowsWithTextAndAddsUp) {
    Font font = MenuFont();
    const std::u16string text = u"常に最前面に表示 Quorvane";
    int previous = 0;
    for (size_t n = 1; n <= text.size(); ++n) {
        auto size = font.Measure(std::u16string_view(text).substr(0, n));
        EXPECT_GT(size.width, previous) << n;
        EXPECT_EQ(size.height, font.GetMetrics().height);
        previous = size.width;
    }
    EXPECT_EQ(font.Measure(u"").width, 0);
    EXPECT_EQ(font.Measure(u"").height, font.GetMetrics().height);
    EXPECT_EQ(font.Measure(u"終了Ver").width,
              font.Measure(u"終了").width + font.Measure(u"Ver").width);
    // Proportional: narrow Latin and half-width katakana, wide kanji.
    EXPECT_LT(font.Measure(u"i").width, font.Measure(u"W").width);
    EXPECT_LT(font.Measure(u"ﾊ").width, font.Measure(u"終").width);
    EXPECT_GE(font.Measure(u"終").width, 10);
    EXPECT_EQ(font.MeasureLabel(u"終了(&X)").width, font.Measure(u"終了(X)").width);
}

TEST(Font, DrawChangesOnlyPixelsInsideTheClip) {
    const RECT clips[] = {
        {0, 0, 200, 30},       // the whole surface
        {-50, -50, 500, 500},  // larger than the surface
        {10, 3, 60, 12},       // cuts glyphs on every side
        {30, 0, 31, 30},       // one column
        {40, 10, 40, 20},      // empty
        {50, 20, 10, 5},       // inverted
        {300, 0, 400, 30},     // beside the surface
    };
    Font font = MenuFont();
    for (const RECT& clip : clips) {
        Surface surface(200, 30, false, kPaper);
        Surface before = surface;
        font.DrawLabel(surface, 4, 2, kSamples[0], kInk, clip);
        Changes c = Compare(before, surface);
        RECT inside{std::max(0, static_cast<int>(clip.left)),
                    std::max(0, static_cast<int>(clip.top)),
                    std::min(200, static_cast<int>(clip.right)),
                    std::min(30, static_cast<int>(clip.bottom))};
        SCOPED_TRACE(testing::Message() << "clip " << clip.left << "," << clip.top << " - "
                                        << clip.right << "," << clip.bottom);
        if (inside.right - inside.left >= 20 && inside.bottom - inside.top >= 8) {
            EXPECT_GT(c.count, 0);
        }
        if (c.count == 0) continue;
        EXPECT_GE(c.left, inside.left);
        EXPECT_GE(c.top, inside.top);
        EXPECT_LT(c.right, inside.right);
        EXPECT_LT(c.bottom, inside.bottom);
    }
}

TEST(Font, InkStaysInTheLineItMeasures) {
    Font font = MenuFont();
    for (const std::u16string& sample : kSamples) {
        Surface surface(260, 30, false, kPaper);
        Surface before = surface;
        int advance = font.Draw(surface, 5, 6, sample, kInk, Whole(surface));
        EXPECT_EQ(advance, font.Measure(sample).width);
        Changes c = Compare(before, surface);
        ASSERT_GT(c.count, 0);
        EXPECT_GE(c.left, 5);
        EXPECT_LE(c.right, 5 + advance);
        EXPECT_GE(c.top, 6);
        EXPECT_LT(c.bottom, 6 + font.GetMetrics().height);
    }
}

TEST(Font, RenderingModesBlendAsTheySay) {
    EXPECT_TRUE(MenuFont().Monochrome());  // the face asks for crisp glyphs at 12 pixels
    const uint32_t colour = 0x0000FF;
    for (Rendering rendering : {Rendering::Mono, Rendering::Grey}) {
        Font font = MenuFont(rendering);
        Surface surface(120, 20, false, kPaper);
        font.Draw(surface, 2, 2, u"常に最前面", colour, Whole(surface));
        int solid = 0, between = 0;
        for (uint32_t p : surface.pixels)
            if (p == colour)
                ++solid;
            else if (p != kPaper)
                ++between;
        EXPECT_GT(solid, 0);
        if (rendering == Rendering::Mono) {
            EXPECT_EQ(between, 0);
        } else {
            EXPECT_GT(between, 0);
        }
    }
}

TEST(Font, MonochromeSurfaceGetsOnlyBlackAndWhite) {
    Surface surface(120, 20, true, 0xFFFFFF);
    MenuFont(Rendering::Grey).Draw(surface, 2, 2, u"常に最前面", kInk, Whole(surface));
    int black = 0;
    for (uint32_t p : surface.pixels) {
        EXPECT_TRUE(p == 0 || p == 0xFFFFFF);
        black += p == 0;
    }
    EXPECT_GT(black, 0);
}

TEST(Font, AcceleratorIsUnderlinedUnderItsCharacter) {
    const struct {
        std::u16string label;
        std::u16string before;  // the shown text ahead of the accelerator
        std::u16string key;
    } cases[] = {
        {u"常に最前面に表示(&T)", u"常に最前面に表示(", u"T"},
        {u"ﾊﾞｰｼﾞｮﾝ情報(&A)", u"ﾊﾞｰｼﾞｮﾝ情報(", u"A"},
        {u"終了(&X)", u"終了(", u"X"},
        {u"&Open", u"", u"O"},
        {u"A && &B", u"A & ", u"B"},
    };
    Font font = MenuFont();
    Metrics m = font.GetMetrics();
    const int x = 7, y = 3;
    for (const auto& c : cases) {
        Surface plain(220, 24, false, kPaper), marked = plain;
        font.DrawLabel(plain, x, y, c.label, kInk, Whole(plain), false);
        font.DrawLabel(marked, x, y, c.label, kInk, Whole(marked));
        Changes u = Compare(plain, marked);
        ASSERT_GT(u.count, 0);
        int start = x + font.Measure(c.before).width;
        EXPECT_EQ(u.left, start);
        EXPECT_EQ(u.right, start + font.Measure(c.key).width - 1);
        EXPECT_EQ(u.top, u.bottom);      // one row at this size
        EXPECT_GE(u.top, y + m.ascent);  // below the baseline
        EXPECT_LT(u.top, y + m.height);  // inside the line
    }
    // Without an accelerator, or with it hidden, a label draws as its text.
    Surface label(220, 24, false, kPaper), text = label;
    font.DrawLabel(label, x, y, u"Fish && Chips", kInk, Whole(label));
    font.Draw(text, x, y, u"Fish & Chips", kInk, Whole(text));
    EXPECT_EQ(Compare(label, text).count, 0);
}

TEST(Font, BadTextAndMissingGlyphsDoNotCrash) {
    Font font = MenuFont();
    const std::u16string texts[] = {
        u"\xD800",
        u"\xDC00",
        u"a\xD800"
        u"b",
        u"end\xDBFF",
        u"\xDC00\xD800",
        u"\U0001F600\U0010FFFD",
        std::u16string(u"nul\0inside", 10),
        u"&\xD800",
    };
    for (const std::u16string& text : texts) {
        Surface surface(100, 20, false, kPaper);
        auto size = font.Measure(text);
        EXPECT_GT(size.width, 0);
        EXPECT_EQ(font.Draw(surface, 0, 0, text, kInk, Whole(surface)), size.width);
        font.DrawLabel(surface, 0, 0, text, kInk, Whole(surface));
    }
    // A lone surrogate reads as the replacement character; a pair as one.
    EXPECT_EQ(font.Measure(u"\xD800").width, font.Measure(u"\xFFFD").width);
    EXPECT_EQ(font.Measure(u"\U0010FFFD").width, font.Measure(u"\U0010FFFC").width);
}

TEST(Font, FarCoordinatesDrawNothingAndDoNotOverflow) {
    Font font = MenuFont();
    const int places[][2] = {
        {INT_MAX - 3, 0}, {INT_MIN, 0}, {0, INT_MAX - 3}, {0, INT_MIN}, {-100000, -100000}};
    for (const auto& p : places) {
        Surface surface(40, 20, false, kPaper);
        Surface before = surface;
        font.DrawLabel(surface, p[0], p[1], kSamples[0], kInk, Whole(surface));
        EXPECT_EQ(Compare(before, surface).count, 0);
    }
}

TEST(DialogUnits, ScaleByTheFontsBaseUnitsRounded) {
    Metrics m;
    m.dialogBaseX = 7;
    m.dialogBaseY = 13;
    const int xs[][2] = {{0, 0}, {4, 7}, {187, 327}, {10, 18}, {1, 2}, {-3, -5}, {130, 228}};
    const int ys[][2] = {{0, 0}, {8, 13}, {59, 96}, {14, 23}, {1, 2}, {-4, -7}, {35, 57}};
    for (const auto& c : xs) EXPECT_EQ(port::text::DialogUnitsToPixelsX(m, c[0]), c[1]) << c[0];
    for (const auto& c : ys) EXPECT_EQ(port::text::DialogUnitsToPixelsY(m, c[0]), c[1]) << c[0];
}

// Writes the program's menu and dialog texts to text_samples.bmp in the build
// folder, to be looked at: they must read as Japanese.
TEST(TextPicture, MenuAndDialogTextsAreDrawn) {
    Font font = MenuFont();
    const int lineHeight = font.GetMetrics().lineHeight + 4;
    Surface surface(240, 4 + lineHeight * 4, false, kPaper);
    int y = 2;
    for (const std::u16string& sample : kSamples) {
        Surface before = surface;
        font.DrawLabel(surface, 6, y, sample, kInk, Whole(surface));
        EXPECT_GT(Compare(before, surface).count, 20);
        y += lineHeight;
    }
    EXPECT_TRUE(port::testing::WriteBmp(QUORVANE_BINARY_DIR "/tests/text/text_samples.bmp",
                                        std::vector<uint32_t>(surface.pixels.begin(), surface.pixels.end()),
                                        surface.width, surface.height));
}

}  // namespace
