// The host program on a screen of two monitors of different sizes: an Xvfb
// whose 3840x1200 root holds RandR monitors set with `xrandr --setmonitor`,
// a 1920x1200 one on the left and a 1920x1080 one on its right, so that a
// 1920x120 strip of the root below the right one is on no monitor. No
// window manager: only the program places its window. The desktop the
// program sees is the primary monitor, as on Windows: the wine_monitors
// group (tests/wine/monitors.sh) starts Quorvane.exe at the same places on
// two monitors under Wine, with the same outcome.
#include <gtest/gtest.h>

#include "clock_desktop.h"
#include "support/program_fixture.h"

namespace {

using namespace x11test;

const char kLeft[] = "1920/508x1200/318+0+0";
const char kRight[] = "1920/508x1080/286+1920+0";

class ClockOnTwoMonitors : public support::ProgramTest {
protected:
    void SetUp() override {
        support::ProgramTest::SetUp();
        if (!HaveTools()) GTEST_SKIP() << "the X test tools are not installed (scripts/setup.sh installs them)";
        screen_.SetScreen(3840, 1200);
        ASSERT_TRUE(screen_.Start(Home(), shell_)) << screen_.Problem();
    }
    void TearDown() override {
        if (pid_ > 0) kill(pid_, SIGTERM), screen_.WaitExit(pid_, 10s);
        screen_.Stop();
        support::ProgramTest::TearDown();
    }

    // The monitors: `primary` (its name marked with a star unless `mark`
    // is false) on Xvfb's one output, the other on none. The other comes
    // first, so that no moment has the root's right half on no monitor (and
    // RandR lists it first).
    void SetMonitors(const std::string& primary, const std::string& primaryGeometry,
                     const std::string& other, const std::string& otherGeometry, bool mark = true) {
        screen_.Tool("xrandr --setmonitor " + other + " " + otherGeometry + " none");
        screen_.Tool("xrandr --setmonitor '" + std::string(mark ? "*" : "") + primary + "' " + primaryGeometry +
                     " screen >/dev/null");
        ASSERT_EQ(screen_.Tool("xrandr --listmonitors | head -n 1"), "Monitors: 2\n");
    }
    // Starts the clock stored at (x, y), or at no place when x is
    // kNoPlace; its X window once shown.
    static constexpr int kNoPlace = -100000;
    unsigned long StartClock(int x, int y) {
        if (x != kNoPlace) support::WriteDword("x", x), support::WriteDword("y", y);
        pid_ = screen_.Launch({QUORVANE_BINARY_DIR "/src/quorvane"},
                              {"XDG_CONFIG_HOME=" + Home() + "/config", "PORT_RUNTIME_DIR=" + Home() + "/run"},
                              Home() + "/quorvane.log");
        std::optional<unsigned long> clock = screen_.ViewableWindow(kClockClass, 10s);
        EXPECT_TRUE(clock.has_value());
        return clock.value_or(0);
    }
    bool StandsAt(unsigned long clock, int x, int y) {
        return WaitUntil(
            [&] {
                auto g = screen_.GeometryOf(clock).value_or(Geometry{});
                return g.x == x && g.y == y;
            },
            5s);
    }
    std::string Where(unsigned long clock) {
        auto g = screen_.GeometryOf(clock).value_or(Geometry{});
        return std::to_string(g.x) + "," + std::to_string(g.y);
    }
    void End() {
        kill(pid_, SIGTERM);
        EXPECT_EQ(screen_.WaitExit(pid_, 10s), 0);
        pid_ = -1;
    }

    Desktop::Shell shell_ = Desktop::Shell::ServerOnly;
    Desktop screen_;
    pid_t pid_ = -1;
};

// The same with openbox and trayer, whose tray stands at the root's top
// right: on the right monitor.
class ClockOnTwoMonitorsWithTray : public ClockOnTwoMonitors {
protected:
    ClockOnTwoMonitorsWithTray() { shell_ = Desktop::Shell::WindowManagerAndTray; }
};

// Where the clock starts: the default place and the check of a stored place
// go by the primary monitor alone, as the program's desktop window is that
// monitor on Windows.
TEST_F(ClockOnTwoMonitors, StartsByThePrimaryMonitor) {
    const struct {
        const char* what;
        bool rightIsPrimary, marked;
        int x, y;  // stored, or kNoPlace
        int wantX, wantY;
    } cases[] = {
        {"no stored place: the primary's bottom right", false, true, kNoPlace, 0, 1820, 1150},
        {"the right one marked primary", true, true, kNoPlace, 0, 3740, 1030},
        {"none marked: the one at the root's origin", false, false, kNoPlace, 0, 1820, 1150},
        {"stored on the primary: kept", false, true, 1500, 900, 1500, 900},
        {"stored on the secondary: the default, as on Windows", false, true, 2500, 500, 1820, 1150},
        {"stored on no monitor, below the right one", false, true, 3000, 1130, 1820, 1150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rightIsPrimary) SetMonitors("right", kRight, "left", kLeft, c.marked);
        else SetMonitors("left", kLeft, "right", kRight, c.marked);
        unsigned long clock = StartClock(c.x, c.y);
        ASSERT_NE(clock, 0u);
        EXPECT_TRUE(StandsAt(clock, c.wantX, c.wantY)) << Where(clock);
        End();
        for (const char* monitor : {"left", "right"}) screen_.Tool(std::string("xrandr --delmonitor ") + monitor);
    }
}

// A clock on a monitor that goes comes back just inside the primary one; on
// a monitor that stays, it stays.
TEST_F(ClockOnTwoMonitors, AClockLeftOnNoMonitorComesBackInsideThePrimary) {
    // Started while the whole root is one monitor, at a place that becomes the right one's.
    unsigned long clock = StartClock(2500, 500);
    ASSERT_NE(clock, 0u);
    ASSERT_TRUE(StandsAt(clock, 2500, 500)) << Where(clock);
    SetMonitors("left", kLeft, "right", kRight);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Where(clock), "2500,500");
    screen_.Tool("xrandr --delmonitor right");
    EXPECT_TRUE(StandsAt(clock, 1870, 500)) << Where(clock);
    std::filesystem::create_directories(kShots);
    screen_.SavePng(screen_.Screenshot().Crop(1500, 200, 800, 600), kShots + "/two_monitors_rescued.png");
    End();
    EXPECT_EQ(support::ReadDword("x"), 1870);
    EXPECT_EQ(support::ReadDword("y"), 500);
}

// The menu of an icon in a tray on the right monitor opens there, on the
// monitor of the click, as a context menu does on Windows.
TEST_F(ClockOnTwoMonitorsWithTray, TheTrayIconsMenuOpensOnTheMonitorOfTheClick) {
    if (!TrayBuilt() || !MenusBuilt()) GTEST_SKIP() << "tray icons or menus are not in this build of the layer yet";
    SetMonitors("left", kLeft, "right", kRight);
    ASSERT_NE(StartClock(kNoPlace, 0), 0u);
    std::optional<unsigned long> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(screen_)).has_value(); }, 10s));
    Geometry i = screen_.GeometryOf(*icon).value_or(Geometry{});
    ASSERT_GE(i.x, 1920);
    screen_.Tool("xdotool mousemove " + std::to_string(i.x + i.width / 2) + " " +
                 std::to_string(i.y + i.height / 2) + " click 3");
    auto menu = screen_.ViewableWindow(kMenuClass, 5s);
    ASSERT_TRUE(menu.has_value());
    Geometry m = screen_.GeometryOf(*menu).value_or(Geometry{});
    EXPECT_GE(m.x, 1920) << m.x << "," << m.y;
    EXPECT_LE(m.x + m.width, 3840);
    EXPECT_LE(m.y + m.height, 1080);
    screen_.Tool("xdotool key Escape");
    EXPECT_TRUE(screen_.NoneViewable(kMenuClass, 5s));
    End();
}

}  // namespace
