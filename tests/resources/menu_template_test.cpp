// Menu 102 as compiled, in each of its languages item by item, and the menu
// parser on templates that it must refuse.
#include <gtest/gtest.h>

#include "common/resource.h"
#include "resource_bytes.h"
#include "resources/menu_template.h"
#include "text/text.h"

namespace {

using port::res::MenuItem;
using port::res::ParseMenuTemplate;

struct ExpectedItem {
    uint16_t flags;
    uint16_t id;
    std::u16string text;
    bool separator;
};

// The same menu in each language: the same items, ids and flags, the
// accelerators T, A and X; only the words differ.
struct Language {
    WORD id;
    const char16_t* items[3];  // always on top, version, exit
};
const Language kLanguages[] = {
    {0x0411, {u"常に最前面に表示(&T)", u"ﾊﾞｰｼﾞｮﾝ情報(&A)", u"終了(&X)"}},
    {0x0409, {u"Always on &Top", u"&About Quorvane", u"E&xit"}},
};

TEST(MenuTemplate, PopupMenuIsAsDesignedInEachLanguage) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(testing::Message() << "language " << std::hex << language.id);
        auto bytes = restest::Resource(RT_MENU, IDR_RBUTTONMENU, language.id);
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(*port::res::ReadU32(bytes, 0), 0u);  // version 0, no extra header bytes
        auto menu = ParseMenuTemplate(bytes);
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->items.size(), 1u);
        const MenuItem& popup = menu->items[0];
        EXPECT_EQ(popup.flags, MF_POPUP | MF_END);
        EXPECT_TRUE(popup.IsPopup());
        EXPECT_EQ(popup.id, 0);
        EXPECT_EQ(popup.text, u"rbuttonmenu");
        const ExpectedItem expected[] = {
            {0, IDM_TOPMOST, language.items[0], false},
            {0, IDM_VERSION, language.items[1], false},
            {0, 0, u"", true},
            {MF_END, IDM_EXIT, language.items[2], false},
        };
        ASSERT_EQ(popup.children.size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            const MenuItem& item = popup.children[i];
            EXPECT_EQ(item.flags, expected[i].flags) << "item " << i;  // enabled, unchecked
            EXPECT_EQ(item.id, expected[i].id) << "item " << i;
            EXPECT_TRUE(item.text == expected[i].text) << "item " << i;
            EXPECT_EQ(item.IsSeparator(), expected[i].separator) << "item " << i;
            EXPECT_FALSE(item.IsPopup()) << "item " << i;
            EXPECT_TRUE(item.children.empty()) << "item " << i;
        }
        const char32_t accelerators[] = {U'T', U'A', U'X'};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(port::text::AcceleratorMatches(language.items[i], accelerators[i])) << i;
    }
}

TEST(MenuTemplate, SkipsExtraHeaderBytesAndNestsPopups) {
    restest::Writer w;
    w.U16(0).U16(4).U32(0xDEADBEEF);                           // four extra header bytes, not items
    w.U16(MF_POPUP).Text(u"a");                                // a: its level goes on after it
    w.U16(MF_POPUP | MF_END).Text(u"b");                       //   b: the last of a's items
    w.U16(MF_CHECKED | MF_GRAYED | MF_END).U16(7).Text(u"c");  //     c: b's only item
    w.U16(MF_END).U16(8).Text(u"d");                           // d: the last at the top
    auto menu = ParseMenuTemplate(w.bytes);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 2u);
    const MenuItem& a = menu->items[0];
    EXPECT_EQ(a.text, u"a");
    ASSERT_EQ(a.children.size(), 1u);
    const MenuItem& b = a.children[0];
    EXPECT_EQ(b.text, u"b");
    ASSERT_EQ(b.children.size(), 1u);
    EXPECT_EQ(b.children[0].flags, MF_CHECKED | MF_GRAYED | MF_END);
    EXPECT_EQ(b.children[0].id, 7);
    EXPECT_EQ(b.children[0].text, u"c");
    EXPECT_EQ(menu->items[1].id, 8);
    EXPECT_EQ(menu->items[1].text, u"d");
}

TEST(MenuTemplate, RefusesMalformedTemplates) {
    auto real = restest::Resource(RT_MENU, IDR_RBUTTONMENU);
    restest::ExpectEveryPrefixRefused(real, ParseMenuTemplate);

    std::vector<uint8_t> extended(real.begin(), real.end());
    extended[0] = 1;  // the extended form's version
    EXPECT_FALSE(ParseMenuTemplate(extended));

    std::vector<uint8_t> pastEnd(real.begin(), real.end());
    pastEnd[2] = 0xFF, pastEnd[3] = 0xFF;  // items after a header longer than the input
    EXPECT_FALSE(ParseMenuTemplate(pastEnd));

    restest::Writer noEnd;  // a last item without MF_END: the level never ends
    noEnd.U16(0).U16(0).U16(0).U16(1).Text(u"x");
    EXPECT_FALSE(ParseMenuTemplate(noEnd.bytes));

    restest::Writer deep;
    deep.U16(0).U16(0);
    for (int i = 0; i <= port::res::kMaxMenuDepth + 1; ++i) deep.U16(MF_POPUP | MF_END).Text(u"p");
    deep.U16(MF_END).U16(1).Text(u"x");
    EXPECT_FALSE(ParseMenuTemplate(deep.bytes));
}

}  // namespace
