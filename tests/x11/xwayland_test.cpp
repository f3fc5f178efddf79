// The host program in a Wayland session: weston runs it through its
// XWayland. The clock must show and tick, follow a drag, open and close its
// menu and its dialog, and save the place it really has when it is ended.
//
// weston shows its output in a window of the test's own Xvfb, whose mouse
// and keyboard are the compositor's seat: the test's input, made there with
// xdotool, reaches the clock through weston as a person's would.
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "desktop.h"
#include "support/program_fixture.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

namespace {

using namespace x11test;

const std::string kShots = QUORVANE_BINARY_DIR "/tests/x11/shots";

bool HaveTools() {
    return ToolsInstalled({"Xvfb", "weston", "Xwayland", "weston-screenshooter", "xdotool",
                           "xwininfo", "xprop", "import", "convert"});
}

class ClockUnderWeston : public support::ProgramTest {
  protected:
    void SetUp() override {
        support::ProgramTest::SetUp();
        if (!HaveTools())
            GTEST_SKIP() << "weston or XWayland is not installed (scripts/setup.sh installs them)";
        std::filesystem::create_directories(kShots);
        ASSERT_TRUE(desktop_.StartWeston(Home())) << desktop_.Problem();
    }
    void TearDown() override {
        desktop_.Stop();
        support::ProgramTest::TearDown();
    }
    Geometry Where(unsigned long window) {
        return desktop_.GeometryOf(window).value_or(Geometry{});
    }
    std::optional<unsigned long> Viewable(const char* windowClass) {
        return desktop_.ViewableWindow(windowClass, 10s);
    }
    // The compositor's picture of a window's place, saved for a person to see.
    Picture Shoot(const Geometry& g, const std::string& name) {
        Picture screen = desktop_.CompositorScreenshot();
        desktop_.SavePng(screen, kShots + "/" + name + "-screen.png");
        Picture shot = screen.Crop(g.x, g.y, g.width, g.height);
        desktop_.SavePng(shot, kShots + "/" + name + ".png");
        return shot;
    }

    // Input on weston's seat, by the X server its output is shown on.
    void Drag(int fromX, int fromY, int dx, int dy, int steps) {
        ASSERT_TRUE(desktop_.PointerTo(fromX, fromY)) << desktop_.Problem();
        std::string line = "xdotool mousemove " + std::to_string(fromX) + " " +
                           std::to_string(fromY) + " sleep 0.2 mousedown 1 sleep 0.1";
        for (int i = 1; i <= steps; ++i)
            line += " mousemove " + std::to_string(fromX + dx * i / steps) + " " +
                    std::to_string(fromY + dy * i / steps) + " sleep 0.08";
        desktop_.ScreenTool(line + " sleep 0.2 mouseup 1");
    }
    void Click(int x, int y, int button) {
        ASSERT_TRUE(desktop_.PointerTo(x, y)) << desktop_.Problem();
        desktop_.ScreenTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                            " sleep 0.2 click " + std::to_string(button));
    }
    // A window's picture as XWayland has it.
    Picture XPicture(unsigned long window) {
        return PictureFromPpm(desktop_.Tool("import -window " + Hex(window) + " -depth 8 ppm:-"));
    }
    // Whether the screen shows the window's picture at `g`, with the
    // pointer (which weston draws into its output) out of the way.
    bool ShownAt(unsigned long window, const Geometry& g) {
        desktop_.ScreenTool("xdotool mousemove " + std::to_string(g.x + g.width + 40) + " " +
                            std::to_string(g.y + g.height + 40));
        Picture own = XPicture(window);
        return own.width == g.width && !own.Uniform() &&
               desktop_.ScreenPicture().Crop(g.x, g.y, g.width, g.height).pixels == own.pixels;
    }

    Desktop desktop_;
};

TEST_F(ClockUnderWeston, ShowsTicksFollowsADragOpensItsMenuAndDialogAndSavesItsPlace) {
    support::WriteDword("x", 400);
    support::WriteDword("y", 300);
    support::WriteDword("bDispOnTop", 1);
    pid_t pid = desktop_.LaunchClock(QUORVANE_BINARY_DIR "/src/quorvane", Home());
    auto clock = Viewable("QuorvaneClass");
    ASSERT_TRUE(clock.has_value()) << "no clock window";
    // weston's window manager maps it first at a place of its own, then
    // honours the place the clock asks for.
    EXPECT_TRUE(WaitUntil(
        [&] {
            auto at = Where(*clock);
            return at.x == 400 && at.y == 300;
        },
        5s));
    Geometry g = Where(*clock);
    EXPECT_EQ(g.width, 50);
    EXPECT_EQ(g.height, 50);

    // Shown by the compositor (once its start-up fade is over), and
    // ticking: its picture changes within a few seconds.
    EXPECT_TRUE(WaitUntil(
        [&] { return !desktop_.CompositorScreenshot().Crop(g.x, g.y, 50, 50).Uniform(); }, 5s));
    Picture first = Shoot(g, "xwayland-face");
    ASSERT_EQ(first.pixels.size(), 2500u) << "no compositor screenshot";
    bool ticked = WaitUntil(
        [&] {
            return desktop_.CompositorScreenshot().Crop(g.x, g.y, 50, 50).pixels != first.pixels;
        },
        3s);
    EXPECT_TRUE(ticked);

    // Dragged with the left button, twice. weston neither follows nor
    // answers the moves a client asks for once its window is shown: in the
    // first drag the clock learns so from its first moves and hands the
    // rest of the drag to weston, the second is weston's from the start.
    // Either way the clock ends where the pointer took it, and it says so.
    struct Case {
        int dx, dy, steps;
        const char* shot;
    };
    for (Case c :
         {Case{-300, -200, 20, "xwayland-dragged"}, Case{120, 90, 8, "xwayland-dragged-again"}}) {
        Geometry from = Where(*clock);
        Drag(from.x + 20, from.y + 20, c.dx, c.dy, c.steps);
        EXPECT_TRUE(WaitUntil(
            [&] {
                Geometry at = Where(*clock);
                return at.x == from.x + c.dx && at.y == from.y + c.dy;
            },
            3s))
            << c.shot << ": the clock stands at " << Where(*clock).x << ", " << Where(*clock).y;
        Shoot(Where(*clock), c.shot);
    }
    Geometry dragged = Where(*clock);
    EXPECT_TRUE(dragged.viewable);
    // On the screen there, as XWayland has it.
    EXPECT_TRUE(WaitUntil([&] { return ShownAt(*clock, dragged); }, 3s));
    desktop_.SavePng(desktop_.ScreenPicture(), kShots + "/xwayland-dragged-screen.png");

    // The menu, by the right button, and Esc.
    Click(dragged.x + 25, dragged.y + 25, 3);
    auto menu = Viewable("#32768");
    ASSERT_TRUE(menu.has_value()) << "no menu";
    // At the pointer, kept on the screen, and shown there. (weston's
    // screenshooter draws any X program's override-redirect window, a popup
    // menu, as a white box: its picture is saved beside for comparison.)
    Geometry m = Where(*menu);
    EXPECT_EQ(m.x, dragged.x + 25);
    EXPECT_EQ(m.y, dragged.y + 25);
    Shoot(m, "xwayland-menu-screenshooter");
    EXPECT_TRUE(WaitUntil([&] { return ShownAt(*menu, m); }, 3s));
    Picture menuShown = desktop_.ScreenPicture().Crop(m.x, m.y, m.width, m.height);
    desktop_.SavePng(menuShown, kShots + "/xwayland-menu.png");
    desktop_.ScreenTool("xdotool key Escape");
    EXPECT_TRUE(desktop_.NoneViewable("#32768", 5s));
    // Gone from the screen too.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return desktop_.ScreenPicture().Crop(m.x, m.y, m.width, m.height).pixels !=
                   menuShown.pixels;
        },
        3s));
    desktop_.SavePng(desktop_.ScreenPicture(), kShots + "/xwayland-menu-closed-screen.png");

    // The dialog, by the menu's accelerator, and Enter.
    Click(dragged.x + 25, dragged.y + 25, 3);
    menu = Viewable("#32768");
    ASSERT_TRUE(menu.has_value()) << "no menu";
    desktop_.ScreenTool("xdotool key a");
    std::optional<unsigned long> dialog;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (unsigned long w : desktop_.FindWindows("#32770"))
                if (Where(w).viewable) dialog = w;
            return dialog.has_value();
        },
        10s))
        << "no dialog";
    EXPECT_TRUE(desktop_.NoneViewable("#32768", 5s)) << "the menu stays open beside the dialog";
    // weston places the dialog itself; its picture from XWayland must be
    // somewhere on the compositor's output.
    Picture dialogShot =
        PictureFromPpm(desktop_.Tool("import -window " + Hex(*dialog) + " -depth 8 ppm:-"));
    desktop_.SavePng(dialogShot, kShots + "/xwayland-dialog-x.png");
    ASSERT_GT(dialogShot.width, 100);
    Picture text = dialogShot.Crop(10, 10, 90, 30);  // the start of the first line
    ASSERT_FALSE(text.Uniform());
    std::optional<std::pair<int, int>> shown;
    EXPECT_TRUE(WaitUntil(
        [&] { return (shown = FindIn(desktop_.CompositorScreenshot(), text)).has_value(); }, 5s));
    desktop_.SavePng(desktop_.CompositorScreenshot(),
                     kShots + "/xwayland-dialog-screenshooter.png");
    desktop_.SavePng(desktop_.ScreenPicture(), kShots + "/xwayland-dialog-screen.png");
    desktop_.ScreenTool("xdotool key Return");
    EXPECT_TRUE(WaitUntil([&] { return !Where(*dialog).viewable; }, 5s));
    EXPECT_TRUE(Where(*clock).viewable);

    // Ended as a session's end does: the place it has on the screen, where
    // the drags took it, is saved.
    kill(pid, SIGTERM);
    EXPECT_EQ(desktop_.WaitExit(pid, 10s), 0);
    EXPECT_EQ(support::ReadDword("x"), dragged.x);
    EXPECT_EQ(support::ReadDword("y"), dragged.y);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 1);
}

}  // namespace
