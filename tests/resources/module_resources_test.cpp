// The compiled resource file: exactly the program's resources, in Japanese
// with the menu and the dialog in English beside them, and the language
// each interface language is given.
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "common/resource.h"
#include "resources/res_file.h"

namespace {

constexpr WORD kJa = 0x0411, kEnUs = 0x0409;

TEST(ModuleResources, HoldsExactlyTheProgramsResources) {
    const std::set<std::tuple<int, int, WORD>> expected = {
        {2, IDB_FRAME, kJa},  // RT_BITMAP
        {3, 1, kJa},
        {3, 2, kJa},
        {3, 3, kJa},                // RT_ICON: the icon group's three images
        {4, IDR_RBUTTONMENU, kJa},  // RT_MENU
        {4, IDR_RBUTTONMENU, kEnUs},
        {5, IDD_VERSION, kJa},  // RT_DIALOG
        {5, IDD_VERSION, kEnUs},
        {14, IDI_TRAY, kJa},  // RT_GROUP_ICON
    };
    std::set<std::tuple<int, int, WORD>> found;
    for (const auto& entry : port::res::ModuleResources()) {
        ASSERT_TRUE(entry.type.isId);
        ASSERT_TRUE(entry.name.isId);
        EXPECT_TRUE(found.emplace(entry.type.id, entry.name.id, entry.language).second)
            << "twice: " << entry.name.id;
    }
    EXPECT_EQ(found, expected);
}

// The loader's order among the languages of one name: the interface
// language, another of its sublanguages, neutral, US English, any English,
// the first.
TEST(ModuleResources, LanguagesAreChosenInTheLoadersOrder) {
    auto entries = [](std::initializer_list<WORD> languages) {
        std::vector<port::res::Entry> list;
        for (WORD language : languages) {
            port::res::Entry entry;
            entry.type.id = 4;
            entry.name.id = 7;
            entry.language = language;
            list.push_back(entry);
        }
        return list;
    };
    const WORD kJaOther = 0x0811, kNeutral = 0x0000, kEnGb = 0x0809, kDe = 0x0407, kFr = 0x040C;
    struct Case {
        std::vector<port::res::Entry> entries;
        LANGID ui;
        WORD chosen;
    } cases[] = {
        {entries({kEnUs, kJa, kNeutral}), kJa, kJa},
        {entries({kEnUs, kJaOther, kNeutral}), kJa, kJaOther},
        {entries({kEnUs, kNeutral, kJa}), kDe, kNeutral},
        {entries({kJa, kEnGb, kEnUs}), kDe, kEnUs},
        {entries({kJa, kEnGb}), kDe, kEnGb},
        {entries({kEnGb, kEnUs}), kEnGb, kEnGb},
        {entries({kFr, kJa}), kDe, kFr},
        {entries({kFr, kJa}), kNeutral, kFr},
        {entries({kJa}), kEnUs, kJa},
    };
    for (const Case& c : cases) {
        const port::res::Entry* entry =
            port::res::FindEntry(c.entries, MAKEINTRESOURCEA(4), MAKEINTRESOURCEA(7), c.ui);
        ASSERT_NE(entry, nullptr) << std::hex << c.ui;
        EXPECT_EQ(entry->language, c.chosen) << std::hex << "ui " << c.ui;
    }
    EXPECT_EQ(port::res::FindEntry(entries({kJa}), MAKEINTRESOURCEA(4), MAKEINTRESOURCEA(8), kJa),
              nullptr);
}

}  // namespace
