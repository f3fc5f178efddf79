// Face fallback against font sets of our own making: fontconfig reads the
// configuration named by FONTCONFIG_FILE when the font stack loads, so each
// case sets it first, in a process of its own.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "port/testing.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using port::text::Font;

const char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char kIpaMincho[] = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A folder holding links to the given fonts and a configuration naming only
// that folder, made the one fontconfig will read.
void UseFontSet(const std::string& name, std::initializer_list<const char*> files) {
    fs::path root = fs::path(QUORVANE_BINARY_DIR) / "tests/text/fontsets" / name;
    fs::remove_all(root);
    fs::create_directories(root / "fonts");
    for (const char* file : files)
        fs::create_symlink(file, root / "fonts" / fs::path(file).filename());
    std::ofstream conf(root / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>" << (root / "fonts").string() << "</dir>\n"
         << "  <cachedir>" << (root / "cache").string() << "</cachedir>\n</fontconfig>\n";
    conf.close();
    setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
}

class FontFallback : public ::testing::Test {
protected:
    void SetUp() override {
        if (port::testing::TextEngineLoaded()) GTEST_SKIP() << "needs a process of its own";
    }
    static bool Have(const char* file) { return fs::exists(file); }
};

TEST_F(FontFallback, ProportionalGothicFallsBackToTheFixedOne) {
    if (!Have(kIpaGothic)) GTEST_SKIP() << kIpaGothic << " is not installed";
    UseFontSet("gothic", {kIpaGothic});
    Font font(u"ＭＳ Ｐゴシック", 9);
    EXPECT_TRUE(font.Ok());
    EXPECT_EQ(font.Family(), "IPAGothic");
    EXPECT_FALSE(Font(u"IPAPGothic", 9).Ok());  // asked by its own name, it is not there
}

TEST_F(FontFallback, JapaneseFaceFallsBackToAnyFaceCoveringJapanese) {
    if (!Have(kIpaMincho) || !Have(kDejaVu)) GTEST_SKIP() << "IPA Mincho or DejaVu missing";
    UseFontSet("mincho", {kIpaMincho, kDejaVu});
    Font font(u"MS PGothic", 9);
    EXPECT_TRUE(font.Ok());
    EXPECT_EQ(font.Family(), "IPAMincho");
    EXPECT_GT(font.Measure(u"終了").width, 0);
}

TEST_F(FontFallback, WithoutJapaneseFontsAJapaneseFaceFails) {
    if (!Have(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
    UseFontSet("latin", {kDejaVu});
    port::gdi::Surface surface(60, 20, false, 0xFFFFFF);
    Font font(u"ＭＳ Ｐゴシック", 9);
    EXPECT_FALSE(font.Ok());
    font.DrawLabel(surface, 0, 0, u"終了(&X)", 0, RECT{0, 0, 60, 20});
    for (uint32_t p : surface.pixels) ASSERT_EQ(p, 0xFFFFFFu);
    EXPECT_EQ(Font(u"DejaVu Sans", 9).Family(), "DejaVu Sans");
    EXPECT_EQ(Font(u"MS Shell Dlg", 8).Family(), "DejaVu Sans");  // any sans face serves
}

TEST_F(FontFallback, NoFontsAtAllFailsEverything) {
    UseFontSet("empty", {});
    for (const char16_t* face : {u"ＭＳ Ｐゴシック", u"MS Shell Dlg", u"DejaVu Sans"}) {
        Font font(face, 9);
        EXPECT_FALSE(font.Ok());
        EXPECT_EQ(font.Measure(u"終了(X)").width, 0);
    }
}

}  // namespace
