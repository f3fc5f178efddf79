// A dialog whose font is not installed still opens and closes, at the
// fixed base units; with only a Latin font installed, the menu and the
// dialog show every text, Japanese characters as boxes. fontconfig reads
// FONTCONFIG_FILE when the font stack loads, so the font set is named
// first, in a process of its own.
#include <filesystem>
#include <fstream>
#include <memory>

#include "dialog/dialog_fixture.h"
#include "support/stderr_capture.h"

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

// The DejaVu family alone, as a desktop without Japanese fonts has it, with
// no rules of the desktop's naming its faces. The program's stderr goes to a
// file while it runs.
class LatinFontsTest : public support::DialogTest {
  protected:
    void SetUp() override {
        const char kFamily[] = "/usr/share/fonts/truetype/dejavu";
        if (port::testing::TextEngineLoaded()) GTEST_SKIP() << "needs a process of its own";
        if (!fs::is_directory(kFamily)) GTEST_SKIP() << kFamily << " is not installed";
        // A folder per test: the cases may run at the same time.
        fs::path root = fs::path(QUORVANE_BINARY_DIR) / "tests/dialog/latin-fonts" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        std::ofstream(root / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << kFamily << "</dir><cachedir>"
            << (root / "cache").string() << "</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
        root_ = root;
        said_ = std::make_unique<support::StderrCapture>((root / "stderr.txt").string());
        support::DialogTest::SetUp();
    }
    void TearDown() override {
        Said();
        support::DialogTest::TearDown();
    }
    std::string Said() { return said_ ? said_->Stop() : std::string(); }

    // Pixels inside a rectangle of a picture that are not its background
    // (the colour of its top-left corner), the check mark's gutter left out.
    static int Ink(const std::vector<uint32_t>& pixels, int width, RECT r, int from = 0) {
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left + from; x < r.right; ++x) ink += at(x, y) != at(r.left, r.top);
        return ink;
    }

    // Every item of the popup, and both lines and the caption of the dialog,
    // show ink.
    void ExpectEveryTextDrawn() {
        port::testing::SetIdleHook([&] {
            auto open = port::testing::OpenPopupMenu();
            if (!open) return;
            auto pixels = port::testing::WindowPixels(open->window);
            int width = open->rect.right - open->rect.left;
            for (const auto& item : open->items) {
                if (item.separator) continue;
                RECT r = item.rect;
                OffsetRect(&r, -open->rect.left, -open->rect.top);
                EXPECT_GT(Ink(pixels, width, r, 18), 20) << item.text;
            }
            port::testing::WriteBmp(Picture("menu"), pixels, width,
                                    open->rect.bottom - open->rect.top);
            Press(VK_ESCAPE);
        });
        port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
        Run();

        Script({[this](HWND dialog) {
            auto info = port::testing::DescribeDialog(dialog);
            int width = 0, height = 0;
            auto pixels = port::testing::DialogPicture(dialog, &width, &height);
            POINT client{info.client.left - info.window.left, info.client.top - info.window.top};
            for (int id : {IDC_APPNAME, IDC_COPYRIGHT}) {
                RECT r = Control(dialog, id).rect;
                OffsetRect(&r, client.x, client.y);
                EXPECT_GT(Ink(pixels, width, r), 50) << "control " << id;
            }
            // The caption's text is white on the caption bar.
            int white = 0;
            for (int y = 0; y < client.y; ++y)
                for (int x = client.x; x < width / 2; ++x)
                    white += pixels[static_cast<size_t>(y) * width + x] == 0xFFFFFF;
            EXPECT_GT(white, 20) << "caption";
            port::testing::WriteBmp(Picture("dialog"), pixels, width, height);  // for a person
            Press(VK_RETURN);
        }});
        EXPECT_EQ(OpenVersionDialog(), 1);
    }

    // Where a picture of this test's is kept for a person to look at.
    std::string Picture(const char* what) const {
        return (root_ / (std::string(what) + ".bmp")).string();
    }

  private:
    fs::path root_;
    std::unique_ptr<support::StderrCapture> said_;
};

TEST_F(LatinFontsTest, AJapaneseDesktopSeesEveryTextAndIsToldWhatToInstall) {
    ExpectEveryTextDrawn();
    std::string said = Said();
    EXPECT_NE(said.find("install fonts-ipafont-gothic"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, once: " << said;
}

class EnglishLatinFontsTest : public LatinFontsTest {
  protected:
    void SetUp() override {
        setenv("LANG", "en_US.UTF-8", 1);
        LatinFontsTest::SetUp();
    }
};

TEST_F(EnglishLatinFontsTest, AnEnglishDesktopSeesEveryTextAndIsToldNothing) {
    ExpectEveryTextDrawn();
    EXPECT_EQ(Said(), "");
}

}  // namespace
