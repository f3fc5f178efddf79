// The host program on a real X server: its own Xvfb, openbox as the window
// manager and trayer as the tray host, driven with xdotool and looked at
// with xwininfo, xprop and screenshots. The checks of the menu, the tray
// icon and the dialog wait for those parts of the layer: they are skipped,
// saying why, in a build that does not have them yet.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "common/resource.h"
#include "clock_desktop.h"
#include "second_watch.h"
#include "support/face_fixture.h"
#include "support/program_fixture.h"

namespace {

using namespace x11test;

TEST_F(ClockOnDesktop, StartsAtTheDefaultPlaceUndecoratedOutOfTheTaskbarAndOnTop) {
    unsigned long clock = StartClock();
    ASSERT_NE(clock, 0u);
    Geometry g = Where(clock);
    EXPECT_EQ(g.x, kScreenWidth - 100);
    EXPECT_EQ(g.y, kScreenHeight - 50);
    EXPECT_EQ(g.width, 50);
    EXPECT_EQ(g.height, 50);
    EXPECT_FALSE(g.overrideRedirect);  // managed, as any window of a desktop
    EXPECT_EQ(desktop_.Property(clock, "_NET_FRAME_EXTENTS"), "0, 0, 0, 0");
    std::string state = State(clock);
    EXPECT_TRUE(Has(state, "_NET_WM_STATE_SKIP_TASKBAR")) << state;
    EXPECT_TRUE(Has(state, "_NET_WM_STATE_SKIP_PAGER")) << state;
    EXPECT_TRUE(Has(state, "_NET_WM_STATE_ABOVE")) << state;
    // The font stack waits for the first menu or dialog: no font file and
    // no font cache is mapped by a clock that only ticks.
    std::ifstream in("/proc/" + std::to_string(pid_) + "/maps");
    std::string maps{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const char* font : {"fontconfig/", ".ttf", ".otf", ".ttc"}) EXPECT_FALSE(Has(maps, font)) << font;
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(ClockOnDesktop, StartsWhereItWasSavedAndIsAboveOthersExactlyWhenOnTop) {
    for (int onTop : {1, 0}) {
        SCOPED_TRACE(onTop);
        support::WriteDword("x", 200);
        support::WriteDword("y", 300);
        support::WriteDword("bDispOnTop", onTop);
        unsigned long clock = StartClock();
        ASSERT_NE(clock, 0u);
        EXPECT_TRUE(StandsAt(clock, 200, 300));
        EXPECT_EQ(OnTop(clock), onTop != 0);
        // Another window started over it afterwards stays under the clock only
        // when the clock is on top.
        pid_t logo = desktop_.Launch({"xlogo", "-geometry", "120x120+170+270"}, {}, Home() + "/xlogo.log");
        unsigned long other = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                auto found = desktop_.FindWindows("XLogo");
                if (!found.empty()) other = found.front();
                return other != 0 && Where(other).viewable;
            },
            10s));
        std::string stacking;
        WaitUntil([&] { return Has(stacking = desktop_.RootProperty("_NET_CLIENT_LIST_STACKING"), Hex(other).c_str()); }, 5s);
        auto clockAt = stacking.find(Hex(clock)), otherAt = stacking.find(Hex(other));
        ASSERT_NE(clockAt, std::string::npos) << stacking;
        ASSERT_NE(otherAt, std::string::npos) << stacking;
        EXPECT_EQ(clockAt > otherAt, onTop != 0) << stacking;  // bottom to top
        kill(logo, SIGTERM);
        desktop_.WaitExit(logo, 5s);
        EXPECT_EQ(Terminate(), 0);
    }
}

TEST_F(ClockOnDesktop, ADragMovesItByTheCursorsTravelKeepsItOnTheScreenAndSigtermSavesThePlace) {
    unsigned long clock = StartClockAt(600, 500);
    ASSERT_NE(clock, 0u);
    Drag(620, 520, 420, 370);
    EXPECT_TRUE(StandsAt(clock, 400, 350)) << Where(clock).x << "," << Where(clock).y;
    // Past the bottom right corner: it stops at the screen's edges.
    Drag(410, 360, kScreenWidth + 300, kScreenHeight + 300);
    EXPECT_TRUE(StandsAt(clock, kScreenWidth - 50, kScreenHeight - 50));
    // The pointer stops at the screen's corner; the clock, held by a point
    // 40 pixels in, stops at the edges too.
    Drag(kScreenWidth - 10, kScreenHeight - 10, 0, 0);
    EXPECT_TRUE(StandsAt(clock, 0, 0));
    Drag(20, 20, 320, 220);
    EXPECT_TRUE(StandsAt(clock, 300, 200));
    EXPECT_EQ(Terminate(), 0);
    EXPECT_EQ(support::ReadDword("x"), 300);
    EXPECT_EQ(support::ReadDword("y"), 200);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 1);
}

TEST_F(ClockOnDesktop, SigtermSighupSigintTheWindowManagersCloseAndTheLossOfTheDisplayEachCloseItAndSaveThePlace) {
    const struct {
        const char* what;
        int signal;  // 0: openbox's Close (Alt+F4), which asks with WM_DELETE_WINDOW
        bool toServer;
    } cases[] = {{"SIGTERM", SIGTERM, false},
                 {"SIGHUP", SIGHUP, false},
                 {"SIGINT (Ctrl+C in its terminal)", SIGINT, false},
                 {"Alt+F4", 0, false},
                 {"the server ends", SIGTERM, true}};
    int x = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned long clock = StartClockAt(x, 100);
        ASSERT_NE(clock, 0u);
        Drag(x + 10, 110, x + 60, 130);
        ASSERT_TRUE(StandsAt(clock, x + 50, 120));
        if (c.signal == 0) {
            Click(x + 60, 130, 1);  // the focus, from the window manager
            desktop_.Tool("xdotool key alt+F4");
        } else {
            kill(c.toServer ? desktop_.ServerPid() : pid_, c.signal);
        }
        EXPECT_EQ(desktop_.WaitExit(pid_, 10s), 0);
        EXPECT_EQ(support::ReadDword("x"), x + 50);
        EXPECT_EQ(support::ReadDword("y"), 120);
        x += 100;
    }
}

// Without a window manager, so that only the program places its window.
TEST_F(ClockOnDesktop,
       APlaceWhollyOffTheScreenStartsItAtTheDefaultAndAShrinkingScreenBringsItBack) {
    Desktop bare;
    ASSERT_TRUE(bare.Start(Home() + "/bare", Desktop::Shell::ServerOnly)) << bare.Problem();
    // The clock stored at (x, y) stands at (wantX, wantY), once the screen has
    // become `screenAfter` when one is given, and saves that place at the end.
    auto run = [&](int x, int y, const std::string& screenAfter, int wantX, int wantY) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " " + screenAfter);
        support::WriteDword("x", x);
        support::WriteDword("y", y);
        pid_t pid = bare.Launch(
            {QUORVANE_BINARY_DIR "/src/quorvane"},
            {"XDG_CONFIG_HOME=" + Home() + "/config", "PORT_RUNTIME_DIR=" + Home() + "/run"},
            Home() + "/bare.log");
        std::optional<unsigned long> shown = bare.ViewableWindow(kClockClass, 10s);
        ASSERT_TRUE(shown.has_value());
        unsigned long clock = *shown;
        if (!screenAfter.empty()) {
            // xrandr complains that the output no longer fits, and shrinks the screen all the same.
            bare.Tool("xrandr --fb " + screenAfter + " 2>/dev/null");
            ASSERT_EQ(
                bare.Tool("xdpyinfo | sed -n 's/ *dimensions: *\\([0-9x]*\\) pixels.*/\\1/p'"),
                screenAfter + "\n");
        }
        EXPECT_TRUE(WaitUntil(
            [&] {
                auto g = bare.GeometryOf(clock).value_or(Geometry{});
                return g.x == wantX && g.y == wantY;
            },
            5s))
            << bare.GeometryOf(clock).value_or(Geometry{}).x << ","
            << bare.GeometryOf(clock).value_or(Geometry{}).y;
        // The stored values stay until the exit saves where the clock stands.
        EXPECT_EQ(support::ReadDword("x"), x);
        kill(pid, SIGTERM);
        EXPECT_EQ(bare.WaitExit(pid, 10s), 0);
        EXPECT_EQ(support::ReadDword("x"), wantX);
        EXPECT_EQ(support::ReadDword("y"), wantY);
        if (!screenAfter.empty())
            bare.Tool("xrandr --fb " + std::to_string(kScreenWidth) + "x" +
                      std::to_string(kScreenHeight) + " 2>/dev/null");
    };
    // Saved on a larger screen: wholly off this one, it starts at the default place.
    run(1820, 1030, "", kScreenWidth - 100, kScreenHeight - 50);
    run(100000, -70000, "", kScreenWidth - 100, kScreenHeight - 50);
    // One pixel on the screen is enough to stay.
    run(-49, kScreenHeight - 1, "", -49, kScreenHeight - 1);
    // The screen shrinks under it: wholly outside, it comes just inside; a
    // clock still partly on the smaller screen stays where it is.
    run(1200, 900, "800x600", 750, 550);
    run(780, 300, "800x600", 780, 300);
}

TEST_F(ClockOnDesktop, ASecondStartEndsAtOnceWithCodeZero) {
    unsigned long clock = StartClock();
    ASSERT_NE(clock, 0u);
    pid_t second = StartProgram();
    EXPECT_EQ(desktop_.WaitExit(second, 5s), 0);
    EXPECT_EQ(desktop_.FindWindows(kClockClass).size(), 1u);
    EXPECT_TRUE(Where(clock).viewable);
    EXPECT_EQ(Terminate(), 0);
}

// The headless face of a local time, drawn by the same code in this process.
std::vector<uint32_t> HeadlessFace(const tm& at) {
    static HWND window = nullptr;
    if (window == nullptr) {
        InitSinTable();
        g_hWnd = window = support::MakeFaceWindow();
        CreateFaceObjects(g_hWnd);
    }
    port::testing::SetLocalTime(at.tm_hour, at.tm_min, at.tm_sec);
    DrawClock();
    return port::testing::WindowPixels(window);
}

tm LocalTime(time_t when) {
    tm out{};
    localtime_r(&when, &out);
    return out;
}

// The clock at (500, 400) shows, tick after tick, the face the headless
// layer draws for the same second.
void ExpectTheFaceOfTheMoment(Desktop& desktop) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        time_t before = time(nullptr);
        Picture shot = desktop.Screenshot().Crop(500, 400, 50, 50);
        time_t after = time(nullptr);
        ASSERT_EQ(shot.pixels.size(), 2500u);
        // The face shown is that of the latest tick, at most a second old.
        bool matched = false;
        for (time_t t = before - 1; t <= after && !matched; ++t) matched = HeadlessFace(LocalTime(t)) == shot.pixels;
        if (!matched) desktop.SavePng(shot, kShots + "/face-mismatch.png");
        EXPECT_TRUE(matched) << "see " << kShots << "/face-mismatch.png";
        std::this_thread::sleep_for(700ms);
    }
}

TEST_F(ClockOnDesktop, TheFaceOnTheScreenIsTheHeadlessFaceOfTheSameMoment) {
    unsigned long clock = StartClockAt(500, 400);
    ASSERT_NE(clock, 0u);
    ExpectTheFaceOfTheMoment(desktop_);
    Shoot(Where(clock), "face");
    EXPECT_EQ(Terminate(), 0);
}

// Without MIT-SHM on the server the pictures go through the connection.
TEST_F(ClockOnDesktop, TheFaceIsTheSameOnAServerWithoutSharedMemory) {
    desktop_.Stop();
    desktop_.serverOptions = {"-extension", "MIT-SHM"};
    ASSERT_TRUE(desktop_.Start(Home())) << desktop_.Problem();
    unsigned long clock = StartClockAt(500, 400);
    ASSERT_NE(clock, 0u);
    ExpectTheFaceOfTheMoment(desktop_);
    Shoot(Where(clock), "face-without-shm");
    EXPECT_EQ(Terminate(), 0);
}

// The watcher below reads the second off the face: every second of any
// time, with the other hands anywhere over it.
TEST(SecondWatch, ReadsTheSecondOfEveryFace) {
    g_hInst = port::testing::Instance();  // the frame picture comes from the resources
    for (int hour : {0, 3, 6, 10}) {
        for (int minute : {0, 7, 15, 30, 44, 59}) {
            for (int second = 0; second < 60; ++second) {
                tm at{};
                at.tm_hour = hour;
                at.tm_min = minute;
                at.tm_sec = second;
                ASSERT_EQ(QuorvaneSecondOf(HeadlessFace(at), 50, 50), second) << hour << ":" << minute;
            }
        }
    }
}

// Watched from outside every millisecond, each change of the second shown
// comes shortly after the true second begins, from the second tick on, with
// no second skipped or held over a true second. The bound is loose for a
// loaded machine; the desk-clock benchmark measures the real figure.
TEST_F(ClockOnDesktop, TheShownSecondChangesJustAfterTheTrueOne) {
    unsigned long clock = StartClockAt(500, 400);
    ASSERT_NE(clock, 0u);
    int64_t start = WallNowUs();
    auto changes = WatchSeconds(desktop_.Display(), {{"quorvane", clock, Face::Quorvane}}, 6500ms);
    ASSERT_EQ(changes.size(), 1u);
    Timekeeping seen = Judge(changes[0], start + 1'500'000, start + 6'500'000);
    EXPECT_GE(seen.delaysMs.size(), 4u);
    for (double delay : seen.delaysMs) {
        EXPECT_GE(delay, 0);
        EXPECT_LT(delay, 150);
    }
    EXPECT_EQ(seen.skipped, 0);
    EXPECT_EQ(seen.doubled, 0);
    std::printf("changes of the second after the true one: median %.1f ms, worst %.1f ms\n", seen.MedianMs(),
                seen.WorstMs());
    Shoot(Where(clock), "on-the-second");
    EXPECT_EQ(Terminate(), 0);
}

TEST(ProgramWithoutDisplay, SaysThereIsNoXDisplayAndFails) {
    if (!HaveTools()) GTEST_SKIP() << "the X test tools are not installed";
    struct Case {
        const char* what;
        std::vector<std::string> env;
    };
    const Case cases[] = {
        {"DISPLAY unset", {}},
        {"a display nobody serves", {"DISPLAY=:32000"}},
        {"x11 asked for, no display", {"PORT_DISPLAY=x11"}},
    };
    char pattern[] = "/tmp/quorvane-x11-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string home = pattern;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop none;  // not started: no DISPLAY is passed on
        std::vector<std::string> env = c.env;
        env.push_back("XDG_CONFIG_HOME=" + home + "/config");
        env.push_back("PORT_RUNTIME_DIR=" + home + "/run");
        std::string log = home + "/out.log";
        std::filesystem::remove(log);
        pid_t pid = none.Launch({QUORVANE_BINARY_DIR "/src/quorvane"}, env, log);
        auto code = none.WaitExit(pid, 10s);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        std::ifstream in(log);
        std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(Has(said, "no X display")) << said;
    }
    std::filesystem::remove_all(home);
}

// --- Menu, tray icon and dialog ----------------------------------------------

TEST_F(ClockOnDesktop, ARightClickOpensTheMenuAndItsFirstItemSwitchesTheTopmostBand) {
    if (!MenusBuilt()) GTEST_SKIP() << "popup menus are not in this build of the layer yet";
    unsigned long clock = StartClockAt(600, 500);
    ASSERT_NE(clock, 0u);
    ASSERT_TRUE(OnTop(clock));
    Click(620, 520, 3);
    auto menu = OpenMenu();
    ASSERT_TRUE(menu.has_value());
    Geometry m = Where(*menu);
    EXPECT_TRUE(m.overrideRedirect);
    EXPECT_GE(m.x, 0);
    EXPECT_LE(m.x + m.width, kScreenWidth);
    Shoot(m, "menu");  // its Japanese texts, for a person to read
    EXPECT_FALSE(desktop_.Screenshot().Crop(m.x, m.y, m.width, m.height).Uniform());
    // Esc closes it and changes nothing.
    desktop_.Tool("xdotool key Escape");
    EXPECT_TRUE(MenuClosed());
    EXPECT_TRUE(OnTop(clock));
    // A click on the first item takes the clock out of the topmost band...
    Click(620, 520, 3);
    menu = OpenMenu();
    ASSERT_TRUE(menu.has_value());
    m = Where(*menu);
    Click(m.x + m.width / 2, m.y + 4 + (m.height - 16) / 6, 1);
    EXPECT_TRUE(MenuClosed());
    EXPECT_TRUE(WaitUntil([&] { return !OnTop(clock); }, 5s)) << State(clock);
    // ...and the Apps key, with the focus on the clock, opens it again, where
    // its accelerator puts the clock back.
    Click(620, 520, 1);
    desktop_.Tool("xdotool key Menu");
    ASSERT_TRUE(OpenMenu().has_value());
    desktop_.Tool("xdotool key t");
    EXPECT_TRUE(MenuClosed());
    EXPECT_TRUE(WaitUntil([&] { return OnTop(clock); }, 5s)) << State(clock);
    EXPECT_EQ(Terminate(), 0);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 1);
}

TEST_F(ClockOnDesktop, TheIconIsDockedInTheTrayAndItsRightClickOpensTheMenu) {
    if (!TrayBuilt() || !MenusBuilt()) GTEST_SKIP() << "tray icons or menus are not in this build of the layer yet";
    unsigned long clock = StartClock();
    ASSERT_NE(clock, 0u);
    std::optional<unsigned long> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(desktop_)).has_value(); }, 10s));
    EXPECT_EQ(desktop_.Property(*icon, "_NET_WM_NAME"), "\"Quorvane\"");
    Geometry g = Where(*icon);
    EXPECT_GE(g.width, 16);
    EXPECT_GE(g.height, 16);
    Shoot(g, "tray-icon");
    EXPECT_FALSE(desktop_.Screenshot().Crop(g.x, g.y, g.width, g.height).Uniform());
    // A left click does nothing; the right button's release opens the menu.
    Click(g.x + g.width / 2, g.y + g.height / 2, 1);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(MenuClosed());
    Click(g.x + g.width / 2, g.y + g.height / 2, 3);
    auto menu = OpenMenu();
    ASSERT_TRUE(menu.has_value());
    Geometry m = Where(*menu);
    EXPECT_LE(m.x + m.width, kScreenWidth);
    EXPECT_GE(m.y, 0);
    desktop_.Tool("xdotool key Escape");
    EXPECT_TRUE(MenuClosed());
    EXPECT_EQ(Terminate(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !DockedIcon(desktop_).has_value(); }, 5s));
}

// trayer restarted twice: the layer docks the icon in each new tray, and the
// clock, told with "TaskbarCreated", adds it again; there is one icon, and it
// still opens the menu.
TEST_F(ClockOnDesktop, TheIconComesBackOnceInARestartedTrayAndStillOpensTheMenu) {
    if (!TrayBuilt() || !MenusBuilt()) GTEST_SKIP() << "tray icons or menus are not in this build of the layer yet";
    ASSERT_NE(StartClock(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return DockedIcon(desktop_).has_value(); }, 10s));
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        desktop_.StopTrayer();
        ASSERT_TRUE(desktop_.StartTrayer()) << desktop_.Problem();
        std::optional<unsigned long> icon;
        ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(desktop_)).has_value(); }, 10s));
        std::this_thread::sleep_for(300ms);  // time for a second icon to show, were one made
        EXPECT_EQ(desktop_.FindWindows("Quorvane").size(), 1u);
        Geometry g = Where(*icon);
        Click(g.x + g.width / 2, g.y + g.height / 2, 3);
        ASSERT_TRUE(OpenMenu().has_value());
        desktop_.Tool("xdotool key Escape");
        EXPECT_TRUE(MenuClosed());
    }
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(ClockOnDesktop, TheVersionDialogIsTransientModalDecoratedAndClosesWithEnterOrItsCloseButton) {
    if (!MenusBuilt() || !DialogsBuilt()) GTEST_SKIP() << "menus or dialogs are not in this build of the layer yet";
    unsigned long clock = StartClockAt(600, 500);
    ASSERT_NE(clock, 0u);
    // Enter is the default button; the close button and Alt+F4 go through the window manager.
    for (const char* closeWith : {"key Return", "close button", "key alt+F4"}) {
        SCOPED_TRACE(closeWith);
        Click(620, 520, 3);
        ASSERT_TRUE(OpenMenu().has_value());
        desktop_.Tool("xdotool key a");
        unsigned long dialog = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (unsigned long w : desktop_.ClientWindows())
                    if (w != clock && Has(desktop_.Property(w, "WM_TRANSIENT_FOR"), Hex(clock).c_str()) &&
                        Where(w).viewable)
                        dialog = w;
                return dialog != 0;
            },
            10s));
        std::string state = State(dialog);
        EXPECT_TRUE(Has(state, "_NET_WM_STATE_MODAL")) << state;
        std::string frame = desktop_.Property(dialog, "_NET_FRAME_EXTENTS");
        EXPECT_NE(frame, "0, 0, 0, 0");
        EXPECT_TRUE(Has(desktop_.Property(dialog, "_NET_WM_NAME"), "ﾊﾞｰｼﾞｮﾝ情報"));
        Geometry d = Where(dialog);
        Shoot(d, "dialog");
        if (std::string(closeWith) == "close button") {
            int top = 0;
            std::sscanf(frame.c_str(), "%*d, %*d, %d", &top);
            Click(d.x + d.width - 8, d.y - top / 2, 1);  // the rightmost button of the caption
        } else {
            desktop_.Tool(std::string("xdotool ") + closeWith);
        }
        EXPECT_TRUE(WaitUntil([&] { return !Where(dialog).viewable; }, 5s));
        EXPECT_TRUE(Where(clock).viewable);
    }
    EXPECT_EQ(Terminate(), 0);
}

}  // namespace
