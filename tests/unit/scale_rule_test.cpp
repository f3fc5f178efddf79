// The scale factor of a high-DPI screen and the arithmetic between the
// program's pixels and the screen's, in tables.
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "display/scale.h"

namespace {

using namespace port::display;

// Pins down how a whole scale factor of 1 to 3 is picked and how coordinates and pixels are
// carried between program and screen. The factor tests go from the two readers, one for a
// variable's text and one for a resource list, to ChooseScale, which combines them. The arithmetic
// tests then take a factor as given and check points, rectangles and whole pictures. In the
// variable's table 0 means that no factor was named, which leaves ChooseScale free to ask the
// resources.
TEST(ScaleFactor, TheVariableNamesAWholeFactorOrNothing) {
    const struct {
        const char* value;
        int factor;
    } cases[] = {
        {nullptr, 0}, {"", 0},
        {"1", 1},     {"2", 2},
        {" 3\n", 3},  {"4", 0},
        {"0", 0},     {"-2", 0},
        {"2.0", 0},   {"2x", 0},
        {"x2", 0},    {"22", 0},
        {"１", 0},    {"99999999999999999999", 0},
        {"\t2 ", 2},  {"+2", 0},
        {"0x2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        EXPECT_EQ(ScaleFromVariable(c.value), c.factor);
    }
}

// Unlike the variable's reader, this one has no "nothing" answer: a missing or unreadable density
// gives 1, so the result can be used as a factor directly.
TEST(ScaleFactor, XftDpiOf144Doubles240TriplesAnythingElseIsOne) {
    const struct {
        const char* resources;
        int factor;
    } cases[] = {
        {nullptr, 1},
        {"", 1},
        {"Xft.dpi:\t96\n", 1},
        {"Xft.dpi:\t143.9\n", 1},
        {"Xft.dpi:\t144\n", 2},
        {"Xft.dpi:144", 2},  // no tab, no line end
        {"Xft.dpi:\t192.5\n", 2},
        {"Xft.dpi:\t239\n", 2},
        {"Xft.dpi:\t240\n", 3},
        {"Xft.dpi:\t480\n", 3},  // no more than three
        {"Xft.antialias:\t1\nXft.dpi:\t288\nXft.hinting:\t1\n", 3},
        {"*.dpi:\t192\n", 1},     // only Xft.dpi itself counts
        {"Xft.dpix:\t192\n", 1},  // a longer name is another resource
        {"XXft.dpi:\t192\n", 1},
        {"Xft.dpi:\tlarge\n", 1},  // not a number
        {"Xft.dpi:\t-192\n", 1},
        {"Xft.dpi:\t1e3\n", 1},
        {"Xft.dpi:\t\n", 1},
        {"Xft.dpi:\t1.2.3\n", 1},
        {"Xft.dpi:\t99999999999999999999999\n", 1},  // too long to be a density
        {"  Xft.dpi:  144  \r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources != nullptr ? c.resources : "(none)");
        EXPECT_EQ(ScaleFromResources(c.resources), c.factor);
    }
}

TEST(ScaleFactor, TheVariableWinsWhenItNamesAFactor) {
    EXPECT_EQ(ChooseScale("3", "Xft.dpi:\t96\n"), 3);
    // A variable of 1 is a real choice and beats the 2 that 192 would give; only a 0 from the
    // variable, as for "junk" below, falls through to the resources.
    EXPECT_EQ(ChooseScale("1", "Xft.dpi:\t192\n"), 1);
    EXPECT_EQ(ChooseScale("junk", "Xft.dpi:\t192\n"), 2);
    EXPECT_EQ(ChooseScale(nullptr, nullptr), 1);
}

// Division rounds down, not towards zero: -3 at 2 is -2, since truncating to -1 would name a
// square that starts at screen -2, to the right of the pixel.
TEST(ScaleArithmetic, ScreenPixelsBelongToTheProgramPixelThatHoldsThem) {
    const struct {
        LONG screen;
        int factor;
        LONG program;
    } cases[] = {
        {0, 2, 0},
        {1, 2, 0},
        {2, 2, 1},
        {-1, 2, -1},
        {-2, 2, -1},
        {-3, 2, -2},
        {1279, 2, 639},
        {1281, 3, 427},
        {-32768, 3, -10923},
        {INT32_MIN, 2, INT32_MIN / 2},
        {INT32_MAX, 3, INT32_MAX / 3},
        {7, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + " at " + std::to_string(c.factor));
        EXPECT_EQ(FromScreen(c.screen, c.factor), c.program);
        // Back on the screen, it is the first pixel of its square.
        EXPECT_LE(ToScreen(c.program, c.factor), c.screen);
    }
    // 1073741824 * 2 is one past INT32_MAX, so the product has to be clamped rather than wrap to a
    // negative coordinate.
    EXPECT_EQ(ToScreen(INT32_MAX / 2 + 1, 2), INT32_MAX);  // saturated
    EXPECT_EQ(ToScreen(INT32_MIN / 2 - 1, 2), INT32_MIN);
    // Left and top round down, right and bottom round up, so a partly touched program pixel is
    // included: 7 / 2 becomes 4, while 8 / 2 is 4 already.
    RECT covered = CoveringFromScreen(RECT{3, 4, 7, 8}, 2);
    EXPECT_EQ(covered.left, 1);
    EXPECT_EQ(covered.top, 2);
    EXPECT_EQ(covered.right, 4);  // screen 6 belongs to program pixel 3
    EXPECT_EQ(covered.bottom, 4);
}

TEST(ScaleArithmetic, EnlargingMakesEveryPixelASquare) {
    port::gdi::Surface from(3, 2, false);
    const uint32_t picture[] = {1, 2, 3, 4, 5, 6};
    from.pixels.assign(std::begin(picture), std::end(picture));
    auto pixelsOf = [](const port::gdi::Surface& s) {
        return std::vector<uint32_t>(s.pixels.begin(), s.pixels.end());
    };
    port::gdi::Surface to;
    Enlarge(from, 2, to);
    ASSERT_EQ(to.width, 6);
    ASSERT_EQ(to.height, 4);
    const std::vector<uint32_t> expected = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,
                                            4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};
    EXPECT_EQ(pixelsOf(to), expected);
    // The target still holds 24 pixels from the enlargement above, so it must shrink to 6 or the
    // old tail would show in the comparison.
    Enlarge(from, 1, to);  // made smaller again
    EXPECT_EQ(pixelsOf(to), pixelsOf(from));
    std::vector<uint32_t> out;
    // A 3 x 2 picture at 3 is 9 x 6, hence 54. Column 8 comes from source column 2, and row 5 from
    // source row 1.
    EnlargePixels(from.pixels.data(), 3, 2, 3, out);
    EXPECT_EQ(out.size(), 54u);
    EXPECT_EQ(out[8], 3u);      // row 0, column 8
    EXPECT_EQ(out[5 * 9], 4u);  // row 5, column 0
}

}  // namespace
