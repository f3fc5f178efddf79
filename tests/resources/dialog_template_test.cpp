// Dialog 101 as compiled, in each of its languages field by field and
// control by control, and the dialog parser on templates that it must refuse.
#include <gtest/gtest.h>

#include "common/resource.h"
#include "resource_bytes.h"
#include "resources/dialog_template.h"

namespace {

using port::res::DialogItem;
using port::res::ParseDialogTemplate;

struct ExpectedControl {
    WORD atom;
    uint16_t id;
    uint32_t style;
    int16_t x, y, cx, cy;
    std::u16string text;
};

// The same dialog in each language: the same style, size, controls, ids
// and places; the words and the font are the language's.
struct Language {
    WORD id;
    const char16_t* caption;
    int points;
    const char16_t* face;
    const char16_t* appName;
    const char16_t* copyright;
};
const Language kLanguages[] = {
    {0x0411, u"ﾊﾞｰｼﾞｮﾝ情報", 9, u"ＭＳ Ｐゴシック", u"アプリ名", u"著作権情報"},
    {0x0409, u"About Quorvane", 8, u"MS Shell Dlg", u"Application name", u"Copyright"},
};

TEST(DialogTemplate, VersionDialogIsAsDesignedInEachLanguage) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(testing::Message() << "language " << std::hex << language.id);
        auto dialog = ParseDialogTemplate(restest::Resource(RT_DIALOG, IDD_VERSION, language.id));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->style, 0x80C800C0u);
        EXPECT_EQ(dialog->style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU |
                                                       DS_MODALFRAME | DS_SETFONT));
        EXPECT_EQ(dialog->exStyle, 0u);
        EXPECT_EQ(dialog->x, 0);
        EXPECT_EQ(dialog->y, 0);
        EXPECT_EQ(dialog->cx, 187);
        EXPECT_EQ(dialog->cy, 59);
        EXPECT_TRUE(port::res::IsNone(dialog->menu));
        EXPECT_TRUE(port::res::IsNone(dialog->windowClass));
        EXPECT_TRUE(dialog->caption == language.caption);
        EXPECT_TRUE(dialog->hasFont);
        EXPECT_EQ(dialog->pointSize, language.points);
        EXPECT_TRUE(dialog->faceName == language.face);
        const ExpectedControl expected[] = {
            {port::res::kButtonAtom, 1 /* IDOK */, 0x50010001, 130, 35, 50, 14, u"OK"},
            {port::res::kStaticAtom, IDC_APPNAME, 0x50020000, 10, 10, 160, 8, language.appName},
            {port::res::kStaticAtom, IDC_COPYRIGHT, 0x50020000, 10, 25, 140, 8, language.copyright},
        };
        ASSERT_EQ(dialog->items.size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            const DialogItem& item = dialog->items[i];
            const ExpectedControl& e = expected[i];
            EXPECT_TRUE(item.windowClass.isId) << "control " << i;
            EXPECT_EQ(item.windowClass.id, e.atom) << "control " << i;
            EXPECT_EQ(item.id, e.id) << "control " << i;
            EXPECT_EQ(item.style, e.style) << "control " << i;
            EXPECT_EQ(item.exStyle, 0u) << "control " << i;
            EXPECT_EQ(item.x, e.x) << "control " << i;
            EXPECT_EQ(item.y, e.y) << "control " << i;
            EXPECT_EQ(item.cx, e.cx) << "control " << i;
            EXPECT_EQ(item.cy, e.cy) << "control " << i;
            EXPECT_FALSE(item.title.isId) << "control " << i;
            EXPECT_TRUE(item.title.name == e.text) << "control " << i;
            EXPECT_EQ(item.creationDataSize, 0) << "control " << i;
            EXPECT_TRUE(item.creationData.empty()) << "control " << i;
        }
        // Only the OK button is a tab stop, and it is the default button.
        EXPECT_EQ(dialog->items[0].style & (WS_TABSTOP | BS_DEFPUSHBUTTON),
                  static_cast<uint32_t>(WS_TABSTOP | BS_DEFPUSHBUTTON));
        EXPECT_EQ(dialog->items[1].style & WS_TABSTOP, 0u);
        EXPECT_EQ(dialog->items[2].style & WS_TABSTOP, 0u);
    }
}

// A template without a font, with a menu id, a class name, a control with
// creation data and one after it on the next 4-byte boundary.
TEST(DialogTemplate, ReadsOptionalFieldsAndAlignsControls) {
    restest::Writer w;
    w.U32(WS_POPUP).U32(WS_EX_TOPMOST).U16(2).U16(static_cast<uint16_t>(-5)).U16(3).U16(40).U16(20);
    w.U16(0xFFFF).U16(77).Text(u"MyClass").Text(u"Hi");
    w.Align4();
    w.U32(WS_CHILD).U32(0).U16(1).U16(2).U16(3).U16(4).U16(9);
    w.Text(u"custom").U16(0xFFFF).U16(5).U16(6).U16(0xAAAA).U16(0xBBBB);  // 4 bytes of data
    w.Align4();
    w.U32(WS_CHILD | WS_VISIBLE).U32(0).U16(0).U16(0).U16(1).U16(1).U16(10);
    w.U16(0xFFFF).U16(port::res::kEditAtom).Text(u"").U16(0);
    auto dialog = ParseDialogTemplate(w.bytes);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->exStyle, static_cast<uint32_t>(WS_EX_TOPMOST));
    EXPECT_EQ(dialog->x, -5);
    EXPECT_TRUE(dialog->menu.isId);
    EXPECT_EQ(dialog->menu.id, 77);
    EXPECT_EQ(dialog->windowClass.name, u"MyClass");
    EXPECT_EQ(dialog->caption, u"Hi");
    EXPECT_FALSE(dialog->hasFont);
    ASSERT_EQ(dialog->items.size(), 2u);
    const DialogItem& custom = dialog->items[0];
    EXPECT_EQ(custom.id, 9);
    EXPECT_EQ(custom.windowClass.name, u"custom");
    EXPECT_TRUE(custom.title.isId);
    EXPECT_EQ(custom.title.id, 5);
    EXPECT_EQ(custom.creationDataSize, 6);
    ASSERT_EQ(custom.creationData.size(), 4u);
    EXPECT_EQ(custom.creationData[0], 0xAA);
    EXPECT_EQ(custom.creationData[3], 0xBB);
    EXPECT_EQ(dialog->items[1].id, 10);
    EXPECT_EQ(dialog->items[1].windowClass.id, port::res::kEditAtom);
    EXPECT_TRUE(port::res::IsNone(dialog->items[1].title));
}

TEST(DialogTemplate, RefusesMalformedTemplates) {
    auto real = restest::Resource(RT_DIALOG, IDD_VERSION);
    restest::ExpectEveryPrefixRefused(real, ParseDialogTemplate);
    auto changed = [&](size_t at, std::initializer_list<uint8_t> values) {
        std::vector<uint8_t> bytes(real.begin(), real.end());
        for (uint8_t v : values) bytes.at(at++) = v;
        return bytes;
    };
    EXPECT_FALSE(ParseDialogTemplate(changed(0, {0x01, 0x00, 0xFF, 0xFF})));  // the extended form
    EXPECT_FALSE(ParseDialogTemplate(changed(8, {4, 0})));  // one control more than stored
    // The last control's creation data runs past the end, or is shorter than its own size word.
    EXPECT_FALSE(ParseDialogTemplate(changed(real.size() - 2, {0x10, 0x00})));
    EXPECT_FALSE(ParseDialogTemplate(changed(real.size() - 2, {0x01, 0x00})));
    // A caption with no terminator before the end.
    std::vector<uint8_t> unterminated(real.begin(), real.begin() + 22);
    unterminated.insert(unterminated.end(), {'A', 0, 'B', 0});
    EXPECT_FALSE(ParseDialogTemplate(unterminated));
}

}  // namespace
