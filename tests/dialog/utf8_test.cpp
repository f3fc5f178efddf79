// Window texts are UTF-8 in the layer and UTF-16 in templates and fonts:
// the two conversions, round trips and what malformed input becomes.
#include <gtest/gtest.h>

#include "text/text.h"

namespace {

using port::text::Utf16FromUtf8;
using port::text::Utf8FromUtf16;

TEST(Utf8, RoundTrips) {
    const std::u16string texts[] = {u"",
                                    u"OK",
                                    u"ﾊﾞｰｼﾞｮﾝ情報",
                                    u"著作権情報 (C)",
                                    u"\u00E9\u07FF\u0800\uFFFD",
                                    u"\U00020B9F pair",
                                    u"\U0010FFFF"};
    for (const auto& text : texts) EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(text)), text);
    EXPECT_EQ(Utf8FromUtf16(u"情報"), "情報");
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"a\x80z", u"a\uFFFDz"},                            // a lone continuation byte
        {"\xC3", u"\uFFFD"},                                // cut short at the end
        {"\xE6\x83z", u"\uFFFD\uFFFDz"},                    // cut short before a letter
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong again
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16FromUtf8(c.in), c.out) << testing::PrintToString(c.in);
}

}  // namespace
