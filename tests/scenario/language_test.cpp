// The program on desktops of different languages: a Japanese one sees the
// Japanese menu and dialog, every other one the English. Each case sets the
// locale variables before the program first looks up a resource, in a
// process of its own.
#include <cstdlib>

#include "dialog/dialog_fixture.h"

namespace {

struct Desktop {
    const char* name;
    const char* lang;
    const char* language;  // LANGUAGE, or null
    bool japanese;
};
void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.name;
}

const Desktop kDesktops[] = {
    {"Japanese", "ja_JP.UTF-8", nullptr, true},
    {"C", "C", nullptr, false},
    {"German", "de_DE.UTF-8", nullptr, false},
    {"JapaneseFirstInLanguage", "en_US.UTF-8", "ja:en", true},
};

class LanguageTest : public support::DialogTest, public ::testing::WithParamInterface<Desktop> {
  protected:
    void SetUp() override {
        setenv("LANG", GetParam().lang, 1);
        if (GetParam().language != nullptr) setenv("LANGUAGE", GetParam().language, 1);
        support::DialogTest::SetUp();
    }
};

TEST_P(LanguageTest, MenuAndDialogSpeakTheDesktopsLanguage) {
    const bool ja = GetParam().japanese;
    std::vector<std::string> items;
    port::testing::SetIdleHook([&] {
        auto open = port::testing::OpenPopupMenu();
        if (!open) return;
        if (items.empty())
            for (const auto& item : open->items) items.push_back(item.text);
        Press(VK_ESCAPE);
    });
    port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
    Run();
    const std::vector<std::string> want =
        ja ? std::vector<std::string>{"常に最前面に表示(&T)", "ﾊﾞｰｼﾞｮﾝ情報(&A)", "", "終了(&X)"}
           : std::vector<std::string>{"Always on &Top", "&About Quorvane", "", "E&xit"};
    EXPECT_EQ(items, want);

    Script({[&](HWND dialog) {
        EXPECT_EQ(port::testing::DescribeDialog(dialog).caption,
                  ja ? "ﾊﾞｰｼﾞｮﾝ情報" : "About Quorvane");
        EXPECT_EQ(Control(dialog, IDC_APPNAME).text, "Quorvane  Ver.1.00 (Build no.01)");
        EXPECT_EQ(Control(dialog, IDC_COPYRIGHT).text, "Copyright (C) 2026 Tessamor");
        Press(VK_RETURN);
    }});
    EXPECT_EQ(OpenVersionDialog(), 1);
    EXPECT_EQ(StepsRun(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Desktops, LanguageTest, ::testing::ValuesIn(kDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
