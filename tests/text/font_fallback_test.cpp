// Face fallback against font sets of our own making: fontconfig reads the
// configuration named by FONTCONFIG_FILE when the font stack loads, so each
// case sets it first, in a process of its own. Text is never dropped: a
// character no face has is the face's box, every other one is drawn.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "port/testing.h"
#include "support/stderr_capture.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;
using port::gdi::Surface;
using port::text::Font;
using port::text::Rendering;

constexpr uint32_t kPaper = 0xD4D0C8;
constexpr uint32_t kInk = 0x000000;

const char kIpaGothic[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char kIpaMincho[] = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A folder holding links to the given fonts and a configuration naming only
// that folder, made the one fontconfig will read.
void UseFontSet(const std::string& name, const std::vector<std::string>& files) {
    fs::path root = fs::path(QUORVANE_BINARY_DIR) / "tests/text/fontsets" / name;
    fs::remove_all(root);
    fs::create_directories(root / "fonts");
    for (const std::string& file : files)
        fs::create_symlink(file, root / "fonts" / fs::path(file).filename());
    std::ofstream conf(root / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>" << (root / "fonts").string() << "</dir>\n"
         << "  <cachedir>" << (root / "cache").string() << "</cachedir>\n</fontconfig>\n";
    conf.close();
    setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
}

RECT Whole(const Surface& s) {
    return RECT{0, 0, s.width, s.height};
}

Surface Drawn(const Font& font, std::u16string_view text, bool label) {
    Surface surface(80, 24, false, kPaper);
    if (label)
        font.DrawLabel(surface, 2, 2, text, kInk, Whole(surface));
    else
        font.Draw(surface, 2, 2, text, kInk, Whole(surface));
    return surface;
}

bool Same(const Surface& a, const Surface& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return a.width == b.width && a.height == b.height;
}

int InkFrom(const Surface& s, int column) {
    int ink = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = column; x < s.width; ++x) ink += s.At(x, y) != kPaper;
    return ink;
}

class FontFallback : public ::testing::Test {
  protected:
    void SetUp() override {
        if (port::testing::TextEngineLoaded()) GTEST_SKIP() << "needs a process of its own";
    }
    static bool Have(const char* file) { return fs::exists(file); }
    // One file per case: the cases may run at the same time.
    static std::string StderrFile() {
        return std::string(QUORVANE_BINARY_DIR "/tests/text/stderr-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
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

// Without any Japanese font the Japanese faces stand on the sans face:
// Latin is drawn as that face draws it, every Japanese character as its
// missing-glyph box, and the program says once on stderr what to install.
TEST_F(FontFallback, WithoutJapaneseFontsLatinIsDrawnAndJapaneseIsBoxed) {
    if (!Have(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
    UseFontSet("latin", {kDejaVu});
    support::StderrCapture said(StderrFile());
    Font font(u"ＭＳ Ｐゴシック", 9);
    Font sans(u"DejaVu Sans", 9);
    EXPECT_TRUE(font.Ok());
    EXPECT_EQ(font.Family(), "DejaVu Sans");
    EXPECT_EQ(Font(u"MS Shell Dlg", 8).Family(), "DejaVu Sans");

    Surface label = Drawn(font, u"終了(&X)", true);
    Surface parts = Drawn(font, u"終了", false);
    int boxes = font.Measure(u"終了").width;
    sans.DrawLabel(parts, 2 + boxes, 2, u"(&X)", kInk, Whole(parts));
    EXPECT_TRUE(Same(label, parts));
    EXPECT_GT(InkFrom(label, 2 + boxes), 20) << "the Latin after the boxes is drawn";
    // Each Japanese character is the same box, and a box has ink.
    EXPECT_TRUE(Same(Drawn(font, u"終", false), Drawn(font, u"一", false)));
    EXPECT_GT(InkFrom(Drawn(font, u"終", false), 0), 4);
    (void)font.Measure(u"ﾊﾞｰｼﾞｮﾝ情報");

    std::string text = said.Stop();
    EXPECT_NE(text.find("fonts-ipafont-gothic"), std::string::npos) << text;
    EXPECT_NE(text.find("fonts-japanese-gothic"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, once: " << text;
}

// A character the face lacks comes from a face that has it, drawn on the
// first face's baseline at the first face's rendering; nothing is said.
TEST_F(FontFallback, ACharacterTheFaceLacksComesFromAFaceThatHasIt) {
    if (!Have(kIpaGothic) || !Have(kDejaVu)) GTEST_SKIP() << "IPA Gothic or DejaVu missing";
    UseFontSet("both", {kDejaVu, kIpaGothic});
    support::StderrCapture said(StderrFile());
    Font sans(u"DejaVu Sans", 9);
    Font ipa(u"IPAGothic", 9, sans.Monochrome() ? Rendering::Mono : Rendering::Grey);
    ASSERT_EQ(sans.Family(), "DejaVu Sans");
    ASSERT_EQ(ipa.Family(), "IPAGothic");
    EXPECT_EQ(sans.Measure(u"終了").width, ipa.Measure(u"終了").width);
    Surface mixed = Drawn(sans, u"終了", false);
    Surface alone(80, 24, false, kPaper);
    int lower = sans.GetMetrics().ascent - ipa.GetMetrics().ascent;
    ipa.Draw(alone, 2, 2 + lower, u"終了", kInk, Whole(alone));
    EXPECT_TRUE(Same(mixed, alone));
    EXPECT_GT(InkFrom(mixed, 0), 20);
    EXPECT_EQ(said.Stop(), "");
}

// The DejaVu family alone, with no rules naming a sans face: the sans face
// is still DejaVu Sans, not whichever face sorts first.
TEST_F(FontFallback, TheSansFaceIsASansFaceWithoutRulesNamingIt) {
    const char kFamily[] = "/usr/share/fonts/truetype/dejavu";
    if (!fs::is_directory(kFamily)) GTEST_SKIP() << kFamily << " is not installed";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kFamily)) files.push_back(entry.path());
    UseFontSet("dejavu", files);
    for (const char16_t* face : {u"MS Shell Dlg", u"ＭＳ Ｐゴシック"})
        EXPECT_EQ(Font(face, 9).Family(), "DejaVu Sans");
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
