// A dialog whose font is not installed still opens and closes, at the
// fixed base units. fontconfig reads FONTCONFIG_FILE when the font stack
// loads, so the empty font set is named first, in a process of its own.
#include <filesystem>
#include <fstream>

#include "dialog/dialog_fixture.h"

namespace {

namespace fs = std::filesystem;

class NoFontsDialogTest : public support::DialogTest {
  protected:
    void SetUp() override {
        if (port::testing::TextEngineLoaded()) GTEST_SKIP() << "needs a process of its own";
        // A configuration that names no font folder at all.
        fs::path conf = fs::path(QUORVANE_BINARY_DIR) / "tests/dialog/no-fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        support::DialogTest::SetUp();
    }
};

TEST_F(NoFontsDialogTest, FixedBaseUnitsKeepTheDialogWorking) {
    Script({[](HWND dialog) {
        auto info = port::testing::DescribeDialog(dialog);
        EXPECT_FALSE(info.fontLoaded);
        EXPECT_EQ(info.baseUnitX, 6);
        EXPECT_EQ(info.baseUnitY, 13);
        // 187 × 59 units at 6 × 13: 280.5 and 95.875 pixels, rounded.
        EXPECT_EQ(info.client.right - info.client.left, 281);
        EXPECT_EQ(info.client.bottom - info.client.top, 96);
        EXPECT_EQ(Control(dialog, IDC_APPNAME).text, "Quorvane  Ver.1.00 (Build no.01)");
        EXPECT_TRUE(Control(dialog, IDOK).focused);
        int w = 0, h = 0;
        EXPECT_FALSE(port::testing::DialogPicture(dialog, &w, &h).empty());
        Press(VK_RETURN);
    }});
    EXPECT_EQ(OpenVersionDialog(), 1);
    EXPECT_EQ(StepsRun(), 1u);
}

}  // namespace
