// The host program on a high-DPI screen: Xvfb with Xft.dpi in its resources
// (or PORT_SCALE), openbox and trayer. The clock must show its headless
// face enlarged exactly, stop at the edges of its own coordinates when
// dragged, keep its place in its own pixels, and show its menu, dialog and
// tray icon and its tip enlarged with texts drawn sharp at the enlarged size.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "desktop.h"
#include "display/scale.h"
#include "display/x11/x11.h"
#include "support/face_fixture.h"
#include "support/program_fixture.h"

namespace {

using namespace x11test;

const std::string kShots = QUORVANE_BINARY_DIR "/tests/x11/shots";

bool HaveTools() {
    return ToolsInstalled(
        {"Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop", "import", "convert"});
}

// How a screen asks for a factor: its resources, and the variable.
struct Factor {
    int factor;
    const char* resources;  // null: none set
    const char* variable;   // PORT_SCALE, null: unset
};
const Factor kAtOne{1, nullptr, nullptr};
const Factor kAtTwo{2, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", nullptr};
const Factor kAtThree{3, "Xft.dpi:\t96\n", "3"};  // the variable wins over the screen

class ScaledClock : public support::ProgramTest {
  protected:
    void SetUp() override {
        support::ProgramTest::SetUp();
        if (!HaveTools())
            GTEST_SKIP() << "the X test tools are not installed (scripts/setup.sh installs them)";
        std::filesystem::create_directories(kShots);
    }
    void TearDown() override {
        if (desktop_) desktop_->Stop();
        support::ProgramTest::TearDown();
    }

    // A fresh desktop of the given size asking for `f`, and the clock on it.
    unsigned long StartOn(const Factor& f, int width, int height, int trayHeight = 24) {
        if (desktop_) desktop_->Stop();
        desktop_ = std::make_unique<Desktop>();
        desktop_->SetScreen(width, height);
        desktop_->SetTrayHeight(trayHeight);
        std::string home = Home() + "/desktop" + std::to_string(++desktops_);
        EXPECT_TRUE(desktop_->Start(home)) << desktop_->Problem();
        if (f.resources != nullptr) {
            EXPECT_TRUE(desktop_->SetResources(f.resources));
        }
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + Home() + "/config",
                                     "PORT_RUNTIME_DIR=" + Home() + "/run"};
        if (f.variable != nullptr)
            env.push_back(std::string(port::display::kScaleVariable) + "=" + f.variable);
        pid_ = desktop_->Launch({QUORVANE_BINARY_DIR "/src/quorvane"}, env, home + "/quorvane.log");
        unsigned long window = 0;
        bool shown = WaitUntil(
            [&] {
                auto windows = desktop_->FindWindows("QuorvaneClass");
                if (windows.empty()) return false;
                window = windows.front();
                auto g = desktop_->GeometryOf(window);
                return g && g->viewable;
            },
            15s);
        if (!shown) {
            std::ifstream in(home + "/quorvane.log");
            std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            ADD_FAILURE() << "no clock window; the clock said: " << said;
        }
        return shown ? window : 0;
    }
    Geometry Where(unsigned long window) {
        return desktop_->GeometryOf(window).value_or(Geometry{});
    }
    bool StandsAt(unsigned long window, int x, int y) {
        return WaitUntil(
            [&] {
                auto g = Where(window);
                return g.x == x && g.y == y;
            },
            5s);
    }
    std::optional<int> Terminate() {
        kill(pid_, SIGTERM);
        return desktop_->WaitExit(pid_, 10s);
    }
    void Drag(int fromX, int fromY, int toX, int toY) {
        std::string steps;
        for (int i = 1; i <= 8; ++i)
            steps += " mousemove " + std::to_string(fromX + (toX - fromX) * i / 8) + " " +
                     std::to_string(fromY + (toY - fromY) * i / 8) + " sleep 0.03";
        desktop_->Tool("xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) +
                       " mousedown 1" + steps + " mouseup 1");
    }
    Picture Shot(const Geometry& g, const std::string& name) {
        Picture shot = desktop_->Screenshot().Crop(g.x, g.y, g.width, g.height);
        desktop_->SavePng(shot, kShots + "/" + name + ".png");
        return shot;
    }
    bool Shown(const char* windowClass) {
        for (unsigned long w : desktop_->FindWindows(windowClass))
            if (Where(w).viewable) return true;
        return false;
    }
    std::optional<unsigned long> Viewable(const char* windowClass) {
        std::optional<unsigned long> found;
        WaitUntil(
            [&] {
                for (unsigned long w : desktop_->FindWindows(windowClass))
                    if (Where(w).viewable) found = w;
                return found.has_value();
            },
            5s);
        return found;
    }

    std::unique_ptr<Desktop> desktop_;
    int desktops_ = 0;
    pid_t pid_ = -1;
};

// The headless face of a local time, drawn by the same code in this process.
std::vector<uint32_t> HeadlessFace(time_t when) {
    static HWND window = nullptr;
    if (window == nullptr) {
        InitSinTable();
        g_hWnd = window = support::MakeFaceWindow();
        CreateFaceObjects(g_hWnd);
    }
    tm at{};
    localtime_r(&when, &at);
    port::testing::SetLocalTime(at.tm_hour, at.tm_min, at.tm_sec);
    DrawClock();
    return port::testing::WindowPixels(window);
}

// The 2 x 2 (factor x factor) blocks of a picture, from its top-left, that
// are not one colour: none in a picture enlarged from its program pixels.
int MixedBlocks(const Picture& picture, int factor) {
    int mixed = 0;
    for (int y = 0; y + factor <= picture.height; y += factor)
        for (int x = 0; x + factor <= picture.width; x += factor) {
            bool same = true;
            for (int dy = 0; dy < factor && same; ++dy)
                for (int dx = 0; dx < factor && same; ++dx)
                    same = picture.At(x + dx, y + dy) == picture.At(x, y);
            mixed += same ? 0 : 1;
        }
    return mixed;
}

TEST_F(ScaledClock, TheFaceOnTheScreenIsTheHeadlessFaceEnlargedExactly) {
    for (const Factor& f : {kAtOne, kAtTwo, kAtThree}) {
        SCOPED_TRACE(f.factor);
        int n = f.factor;
        support::WriteDword("x", 100);
        support::WriteDword("y", 80);
        unsigned long clock = StartOn(f, 1280, 1024);
        ASSERT_NE(clock, 0u);
        ASSERT_TRUE(StandsAt(clock, 100 * n, 80 * n));
        Geometry g = Where(clock);
        EXPECT_EQ(g.width, 50 * n);
        EXPECT_EQ(g.height, 50 * n);
        bool matched = false;
        Picture shot;
        for (int attempt = 0; attempt < 3 && !matched; ++attempt) {
            time_t before = time(nullptr);
            shot = desktop_->Screenshot().Crop(g.x, g.y, g.width, g.height);
            time_t after = time(nullptr);
            for (time_t t = before - 1; t <= after && !matched; ++t) {
                std::vector<uint32_t> face = HeadlessFace(t), enlarged;
                port::display::EnlargePixels(face.data(), 50, 50, n, enlarged);
                matched = enlarged == shot.pixels;
            }
        }
        std::string name = "face-x" + std::to_string(n);
        desktop_->SavePng(shot, kShots + "/" + name + ".png");
        EXPECT_TRUE(matched) << "see " << kShots << "/" << name << ".png";
        EXPECT_EQ(Terminate(), 0);
        EXPECT_EQ(support::ReadDword("x"), 100);
        EXPECT_EQ(support::ReadDword("y"), 80);
    }
}

TEST_F(ScaledClock, DragsStopAtTheSameProgramCoordinatesAndThePlaceIsKeptInTheProgramsPixels) {
    // Factor 1 on a 640 x 512 screen, then 2 on one of twice its density,
    // then 3: the program sees the same desktop at the first two, so the
    // same drags stop at the same places; each run starts where the last
    // one saved, at the same spot of a screen of the same physical size.
    const struct {
        Factor f;
        int width, height;
    } runs[] = {{kAtOne, 640, 512}, {kAtTwo, 1280, 1024}, {kAtThree, 1281, 1025}};
    support::WriteDword("x", 100);
    support::WriteDword("y", 100);
    for (const auto& run : runs) {
        int n = run.f.factor;
        SCOPED_TRACE(n);
        int x = support::ReadDword("x").value_or(-1), y = support::ReadDword("y").value_or(-1);
        unsigned long clock = StartOn(run.f, run.width, run.height);
        ASSERT_NE(clock, 0u);
        ASSERT_TRUE(StandsAt(clock, x * n, y * n)) << Where(clock).x << "," << Where(clock).y;
        // The desktop the program sees: the screen divided, rounded down.
        int right = run.width / n - 50, bottom = run.height / n - 50;
        auto grab = [&](int px, int py) { return std::pair{(px + 10) * n, (py + 10) * n}; };
        auto [gx, gy] = grab(x, y);
        Drag(gx, gy, run.width + 300, run.height + 300);
        EXPECT_TRUE(StandsAt(clock, right * n, bottom * n))
            << Where(clock).x << "," << Where(clock).y;
        std::tie(gx, gy) = grab(right, bottom);
        Drag(gx, gy, 0, 0);  // the pointer stops at the corner; the clock, held 10 in, too
        EXPECT_TRUE(StandsAt(clock, 0, 0)) << Where(clock).x << "," << Where(clock).y;
        // A travel of 150 x 91 of the program's pixels moves it by as much.
        std::tie(gx, gy) = grab(0, 0);
        Drag(gx, gy, gx + 150 * n, gy + 91 * n);
        EXPECT_TRUE(StandsAt(clock, 150 * n, 91 * n)) << Where(clock).x << "," << Where(clock).y;
        if (n == 2) Shot(Where(clock), "drag-x2");
        EXPECT_EQ(Terminate(), 0);
        EXPECT_EQ(support::ReadDword("x"), 150);
        EXPECT_EQ(support::ReadDword("y"), 91);
        // The next run starts from a place of its own.
        support::WriteDword("x", 150 + 7 * n);
        support::WriteDword("y", 91 + 5 * n);
    }
}

TEST_F(ScaledClock, AtTwoTheMenuDialogAndTrayIconAreEnlargedWithSharpTexts) {
    support::WriteDword("x", 300);
    support::WriteDword("y", 200);
    unsigned long clock = StartOn(kAtTwo, 1280, 1024, 48);
    ASSERT_NE(clock, 0u);
    ASSERT_TRUE(StandsAt(clock, 600, 400));
    desktop_->Tool("xdotool mousemove 640 440 click 3");
    auto menu = Viewable("#32768");
    ASSERT_TRUE(menu.has_value());
    Geometry m = Where(*menu);
    EXPECT_EQ(m.x, 640);  // at the pointer, in the program's pixels times two
    EXPECT_EQ(m.y, 440);
    EXPECT_EQ(m.width % 2, 0);
    EXPECT_EQ(m.height % 2, 0);
    Picture menuShot = Shot(m, "menu-x2");
    // Texts drawn at the enlarged size: much finer than the program's pixels.
    EXPECT_GT(MixedBlocks(menuShot, 2), 40) << "see " << kShots << "/menu-x2.png";
    // A click on its first item, in the screen's pixels, takes the clock out
    // of the topmost band.
    desktop_->Tool("xdotool mousemove " + std::to_string(m.x + m.width / 2) + " " + std::to_string(m.y + 2 * 12) +
                   " click 1");
    EXPECT_TRUE(WaitUntil([&] { return !Shown("#32768"); }, 5s));
    EXPECT_TRUE(WaitUntil(
        [&] { return desktop_->Property(clock, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") == std::string::npos; },
        5s));
    desktop_->Tool("xdotool mousemove 640 440 click 3");
    menu = Viewable("#32768");
    ASSERT_TRUE(menu.has_value());
    desktop_->Tool("xdotool key a");  // the version dialog, by its accelerator
    std::optional<unsigned long> dialog;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (unsigned long w : desktop_->ClientWindows())
                if (w != clock &&
                    desktop_->Property(w, "WM_TRANSIENT_FOR").find(Hex(clock)) !=
                        std::string::npos &&
                    Where(w).viewable)
                    dialog = w;
            return dialog.has_value();
        },
        10s));
    Geometry d = Where(*dialog);
    Picture dialogShot = Shot(d, "dialog-x2");
    EXPECT_GT(MixedBlocks(dialogShot, 2), 40) << "see " << kShots << "/dialog-x2.png";
    desktop_->Tool("xdotool key Return");
    EXPECT_TRUE(WaitUntil([&] { return !Where(*dialog).viewable; }, 5s));
    // The tray icon, in a tray twice the usual height, is its picture enlarged.
    std::optional<unsigned long> icon;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (unsigned long w : desktop_->FindWindows("Quorvane"))
                if (desktop_->ParentOf(w) != desktop_->Root() && Where(w).viewable) icon = w;
            return icon.has_value();
        },
        10s));
    Geometry t = Where(*icon);
    Shot(t, "tray-x2");
    ASSERT_GE(std::min(t.width, t.height), 32) << t.width << "x" << t.height;
    Picture picture =
        desktop_->Screenshot().Crop(t.x + (t.width - 32) / 2, t.y + (t.height - 32) / 2, 32, 32);
    EXPECT_FALSE(picture.Uniform());
    EXPECT_EQ(MixedBlocks(picture, 2), 0);
    // Rested on, it shows its tip under the pointer, in the screen's pixels,
    // enlarged with its text sharp.
    int px = t.x + t.width / 2, py = t.y + t.height / 2;
    desktop_->Tool("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py));
    auto tip = Viewable("tooltips_class32");
    ASSERT_TRUE(tip.has_value());
    Geometry g = Where(*tip);
    port::gdi::Surface drawn = port::display::x11::TipPicture(u"Quorvane", 2);
    EXPECT_EQ(g.width, drawn.width);
    EXPECT_EQ(g.height, drawn.height);
    EXPECT_EQ(g.width, 2 * port::display::x11::TipPicture(u"Quorvane").width);
    EXPECT_LE(g.x, px);
    EXPECT_GT(g.x + g.width, std::min(px, 1280 - g.width));
    EXPECT_LE(g.x + g.width, 1280);
    EXPECT_GT(g.y, py);
    EXPECT_LE(g.y, py + 2 * 40);
    Picture want;
    want.width = drawn.width, want.height = drawn.height;
    want.pixels.assign(drawn.pixels.begin(), drawn.pixels.end());
    Picture tipShot;
    bool same = WaitUntil([&] { return (tipShot = Shot(g, "tray-tip-x2")).pixels == want.pixels; }, 5s);
    if (!same) desktop_->SavePng(want, kShots + "/tray-tip-x2-expected.png");
    EXPECT_TRUE(same) << "see " << kShots << "/tray-tip-x2*.png";
    EXPECT_GT(MixedBlocks(tipShot, 2), 10);
    // Its right button opens the menu at the pointer, in the program's pixels.
    desktop_->Tool("xdotool mousemove " + std::to_string(px) + " " + std::to_string(py) + " click 3");
    menu = Viewable("#32768");
    ASSERT_TRUE(menu.has_value());
    m = Where(*menu);
    EXPECT_EQ(m.x % 2, 0);
    EXPECT_LE(m.x + m.width, 1280);  // kept on the screen, at the top right
    EXPECT_EQ(m.y, py / 2 * 2);
    desktop_->Tool("xdotool key Escape");
    EXPECT_TRUE(WaitUntil([&] { return !Shown("#32768"); }, 5s));
    EXPECT_EQ(Terminate(), 0);
    EXPECT_EQ(support::ReadDword("x"), 300);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 0);
}

}  // namespace
