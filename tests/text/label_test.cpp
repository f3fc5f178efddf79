// Menu and button labels: prefixes taken out, the accelerator found, and
// none of it loading the font stack.
#include <gtest/gtest.h>

#include "port/testing.h"
#include "text/text.h"

namespace {

using port::text::AcceleratorMatches;
using port::text::AcceleratorOf;
using port::text::ParseLabel;

struct LabelCase {
    std::u16string label;
    std::u16string shown;
    int accelerator;
    char32_t key;
};

const LabelCase kLabels[] = {
    {u"常に最前面に表示(&T)", u"常に最前面に表示(T)", 9, U'T'},
    {u"ﾊﾞｰｼﾞｮﾝ情報(&A)", u"ﾊﾞｰｼﾞｮﾝ情報(A)", 10, U'A'},
    {u"終了(&X)", u"終了(X)", 3, U'X'},
    {u"&Open", u"Open", 0, U'O'},
    {u"Save &as", u"Save as", 5, U'a'},
    {u"Fish && Chips", u"Fish & Chips", -1, 0},
    {u"&&&Both", u"&Both", 1, U'B'},
    {u"&First &Second", u"First Second", 0, U'F'},  // the first marked character counts
    {u"Trailing&", u"Trailing", -1, 0},
    {u"&", u"", -1, 0},
    {u"", u"", -1, 0},
    {u"No prefix", u"No prefix", -1, 0},
    {u"Pair &\U00020B9F", u"Pair \U00020B9F", 5, U'\U00020B9F'},  // a surrogate pair
    {u"Lone &\xD800!", u"Lone \xD800!", 5, U'\xFFFD'},
};

TEST(Label, PrefixesAndAccelerators) {
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(testing::PrintToString(std::u16string_view(c.label).size()) + " units");
        auto parsed = ParseLabel(c.label);
        EXPECT_EQ(parsed.text, c.shown);
        EXPECT_EQ(parsed.accelerator, c.accelerator);
        EXPECT_EQ(AcceleratorOf(c.label), c.key);
    }
}

TEST(Label, AcceleratorMatchesLettersInEitherCase) {
    EXPECT_TRUE(AcceleratorMatches(u"終了(&X)", U'X'));
    EXPECT_TRUE(AcceleratorMatches(u"終了(&X)", U'x'));
    EXPECT_TRUE(AcceleratorMatches(u"Save &as", U'A'));
    EXPECT_FALSE(AcceleratorMatches(u"終了(&X)", U'T'));
    EXPECT_FALSE(AcceleratorMatches(u"Fish && Chips", U'&'));
    EXPECT_FALSE(AcceleratorMatches(u"No prefix", 0));
}

TEST(Label, ParsingNeedsNoFonts) {
    ParseLabel(u"終了(&X)");
    AcceleratorMatches(u"終了(&X)", U'X');
    EXPECT_FALSE(port::testing::TextEngineLoaded());
}

}  // namespace
