// The host program on the desktops people use: kwin_wayland, mutter and
// sway as Wayland sessions (the clock through their XWayland, each nested
// on an Xvfb whose mouse and keyboard are its seat), and xfwm4 and mutter
// as X11 window managers. One case per desktop runs the same checks: shown
// at its place, borderless and painted to its edges, out of the task list
// and on top where the desktop keeps those states, a drag that loses no
// travel, a drag to each edge, its menu and its dialog by mouse and by
// keyboard, and on SIGTERM the place it stood saved and exit code 0. What
// a desktop decides instead of the program is in its row of the table.
#include <algorithm>
#include <filesystem>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "desktop.h"
#include "support/program_fixture.h"

namespace {

using namespace x11test;

const std::string kShots = QUORVANE_BINARY_DIR "/tests/x11/shots";
constexpr int kWidth = 1024, kHeight = 768;  // the desktop's size, nested or not

struct Session {
    const char* name;
    bool wayland;  // a compositor nested on the test's Xvfb, else a window manager on it
    Desktop::Compositor compositor;
    Desktop::WindowManager windowManager;
    std::vector<const char*> tools;  // what it needs installed
    // What the desktop decides:
    bool placesAsAsked;  // shows the clock at its saved place (sway centres it)
    bool keepsTaskList;  // keeps _NET_WM_STATE_SKIP_TASKBAR, so a task list can tell
    bool keepsAbove;     // keeps _NET_WM_STATE_ABOVE and the clock above other windows
    bool carriesDrags;   // refuses a shown window's own moves: drags are handed to it
};

// clang-format off
const Session kSessions[] = {
    {"KwinWayland", true, Desktop::Compositor::Kwin, {}, {"kwin_wayland"}, true, true, true, false},
    {"MutterWayland", true, Desktop::Compositor::Mutter, {}, {"mutter"}, true, true, true, false},
    {"Sway", true, Desktop::Compositor::Sway, {}, {"sway", "setpriv", "xauth"}, false, false, false,
     true},
    {"Xfwm4", false, {}, Desktop::WindowManager::Xfwm4, {"xfwm4"}, true, true, true, false},
    {"MutterX11", false, {}, Desktop::WindowManager::Mutter, {"mutter"}, true, true, true, false},
};
// clang-format on

// gtest names each case by its desktop, and prints the row as that name.
void PrintTo(const Session& s, std::ostream* out) {
    *out << s.name;
}

bool Installed(const Session& s) {
    if (!ToolsInstalled(
            {"Xvfb", "xdotool", "xwininfo", "xprop", "import", "convert", "xlogo", "dbus-daemon"}))
        return false;
    if (s.wayland && !ToolsInstalled({"Xwayland"})) return false;
    for (const char* tool : s.tools)
        if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
            return false;
    return true;
}

class ClockInSession : public support::ProgramTest, public ::testing::WithParamInterface<Session> {
  protected:
    void SetUp() override {
        support::ProgramTest::SetUp();
        const Session& s = GetParam();
        if (!Installed(s))
            GTEST_SKIP() << s.name
                         << " or its tools are not installed (scripts/setup.sh installs them)";
        std::filesystem::create_directories(kShots);
        desktop_.SetScreen(kWidth, kHeight);
        bool up;
        if (s.wayland) {
            up = desktop_.StartCompositor(Home(), s.compositor);
        } else {
            desktop_.windowManager = s.windowManager;
            up = desktop_.Start(Home(), Desktop::Shell::WindowManager);
        }
        ASSERT_TRUE(up) << desktop_.Problem();
    }
    void TearDown() override {
        desktop_.Stop();
        support::ProgramTest::TearDown();
    }

    // The input tools: under a compositor, on the Xvfb its seat is.
    std::string Input(const std::string& line) {
        return GetParam().wayland ? desktop_.ScreenTool(line) : desktop_.Tool(line);
    }
    // The screen as shown: the compositor's output on the Xvfb, or the Xvfb.
    Picture Screen() {
        return GetParam().wayland ? desktop_.ScreenPicture() : desktop_.Screenshot();
    }
    void PointerTo(int x, int y) {
        if (GetParam().wayland) {
            ASSERT_TRUE(desktop_.PointerTo(x, y)) << desktop_.Problem();
        } else {
            desktop_.Tool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        }
    }
    static std::string Move(int x, int y) {
        return " mousemove " + std::to_string(x) + " " + std::to_string(y);
    }
    // Pressed at `from`, moved in `steps` (`pause` seconds apart), released at `to`.
    void Drag(int fromX, int fromY, int toX, int toY, int steps, const char* pause = "0.06") {
        PointerTo(fromX, fromY);
        std::string line = "xdotool" + Move(fromX, fromY) + " sleep 0.2 mousedown 1 sleep 0.1";
        for (int i = 1; i <= steps; ++i)
            line += Move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps) +
                    " sleep " + pause;
        Input(line + " sleep 0.2 mouseup 1");
    }
    // A click, the pointer brought there in three steps: sway delivers a
    // press at twice its offset from a freshly shown override-redirect
    // window's corner when exactly one motion comes between.
    void Click(int x, int y, int button) {
        PointerTo(x - 6, y - 6);
        Input("xdotool" + Move(x - 3, y - 3) + " sleep 0.05" + Move(x - 1, y - 1) + " sleep 0.05" +
              Move(x, y) + " sleep 0.2 click " + std::to_string(button));
    }
    Geometry Where(unsigned long window) {
        return desktop_.GeometryOf(window).value_or(Geometry{});
    }
    std::string State(unsigned long window) { return desktop_.Property(window, "_NET_WM_STATE"); }
    bool HasState(unsigned long window, const char* state) {
        return WaitUntil([&] { return State(window).find(state) != std::string::npos; }, 5s);
    }
    Picture XPicture(unsigned long window) {
        return PictureFromPpm(desktop_.Tool("import -window " + Hex(window) + " -depth 8 ppm:-"));
    }
    // Whether the screen shows the window's own picture where it stands,
    // with the pointer out of the way.
    bool ShownAt(unsigned long window, const Geometry& g) {
        Input("xdotool" + Move(g.x + g.width + 40, g.y + g.height + 40));
        Picture own = XPicture(window);
        return own.width == g.width && !own.Uniform() &&
               Screen().Crop(g.x, g.y, g.width, g.height).pixels == own.pixels;
    }
    void Save(const Picture& picture, const std::string& what) {
        desktop_.SavePng(picture, kShots + "/" + GetParam().name + "-" + what + ".png");
    }
    std::optional<unsigned long> OpenMenu(const Geometry& clock) {
        Click(clock.x + 25, clock.y + 25, 3);
        return desktop_.ViewableWindow("#32768", 5s);
    }
    std::optional<unsigned long> OpenDialog() {
        std::optional<unsigned long> dialog;
        WaitUntil(
            [&] {
                for (unsigned long w : desktop_.FindWindows("#32770"))
                    if (Where(w).viewable) dialog = w;
                return dialog.has_value();
            },
            10s);
        return dialog;
    }

    Desktop desktop_;
};

TEST_P(ClockInSession, ShowsAtItsPlaceDragsToTheEdgesOpensMenuAndDialogAndSavesItsPlace) {
    const Session& s = GetParam();
    // The pointer away from where the clock will show: sway mishandles the
    // first press on a window that was mapped under a pointer at rest.
    Input("xdotool" + Move(kWidth - 20, kHeight - 20));
    support::WriteDword("x", 400);
    support::WriteDword("y", 300);
    support::WriteDword("bDispOnTop", 1);
    pid_t pid = desktop_.LaunchClock(QUORVANE_BINARY_DIR "/src/quorvane", Home());
    auto clock = desktop_.ViewableWindow("QuorvaneClass", 10s);
    ASSERT_TRUE(clock.has_value()) << "no clock window";

    // At its place, 50 x 50, unless the desktop decides otherwise; the
    // screen shows its picture there whole, with no frame around it.
    if (s.placesAsAsked) {
        EXPECT_TRUE(WaitUntil([&] { return Where(*clock).x == 400 && Where(*clock).y == 300; }, 5s))
            << Where(*clock).x << ", " << Where(*clock).y;
    }
    std::this_thread::sleep_for(500ms);  // settled where the desktop put it
    Geometry g = Where(*clock);
    EXPECT_EQ(g.height, 50);
    EXPECT_GE(g.width, 50);
    if (s.placesAsAsked) {
        EXPECT_EQ(g.width, 50);
    }
    EXPECT_TRUE(WaitUntil([&] { return ShownAt(*clock, g); }, 5s));
    Picture screen = Screen();
    Save(screen, "screen");
    // Ticking: the face shown changes within a few seconds.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Screen().Crop(g.x, g.y, 50, 50).pixels != screen.Crop(g.x, g.y, 50, 50).pixels;
        },
        3s))
        << "the face does not tick";
    Save(screen.Crop(g.x - 8, g.y - 8, g.width + 16, g.height + 16), "face");
    // Every pixel of the window painted: a desktop that makes it wider
    // than the face shows the rest in the window's grey background.
    if (g.width > 50) {
        Picture own;
        EXPECT_TRUE(WaitUntil(
            [&] {
                own = XPicture(*clock);
                return own.width == g.width && own.At(50, 0) == 0x808080u;
            },
            2s));
        EXPECT_TRUE(own.Crop(50, 0, own.width - 50, own.height).Uniform());
    }
    // Its size hints ask for 50 x 50 exactly, at the place given.
    std::string hints = desktop_.Tool("xprop -id " + Hex(*clock) + " WM_NORMAL_HINTS");
    for (const char* hint :
         {"user specified location: 400, 300", "program specified location: 400, 300",
          "program specified minimum size: 50 by 50", "program specified maximum size: 50 by 50"})
        EXPECT_NE(hints.find(hint), std::string::npos) << hints;
    // No frame: the window manager's frame, where it puts the window in
    // one, is the window's own size.
    if (unsigned long frame = desktop_.ParentOf(*clock); frame != desktop_.Root()) {
        EXPECT_EQ(Where(frame).width, g.width);
        EXPECT_EQ(Where(frame).height, g.height);
    }
    if (std::string extents = desktop_.Property(*clock, "_NET_FRAME_EXTENTS"); !extents.empty()) {
        EXPECT_EQ(extents, "0, 0, 0, 0");
    }
    if (s.keepsTaskList) {
        EXPECT_TRUE(HasState(*clock, "_NET_WM_STATE_SKIP_TASKBAR")) << State(*clock);
    }
    if (s.keepsAbove) {
        EXPECT_TRUE(HasState(*clock, "_NET_WM_STATE_ABOVE")) << State(*clock);
        // ...and stays above a window shown after it, over it.
        pid_t logo = desktop_.Launch(
            {"xlogo", "-geometry",
             "120x120+" + std::to_string(g.x - 30) + "+" + std::to_string(g.y - 30)},
            {}, Home() + "/xlogo.log");
        auto other = desktop_.ViewableWindow("XLogo", 10s);
        EXPECT_TRUE(other.has_value());
        std::this_thread::sleep_for(500ms);
        std::string stacking = desktop_.RootProperty("_NET_CLIENT_LIST_STACKING");
        auto clockAt = stacking.find(Hex(*clock)), otherAt = stacking.find(Hex(other.value_or(0)));
        EXPECT_NE(clockAt, std::string::npos) << stacking;
        EXPECT_NE(otherAt, std::string::npos) << stacking;
        EXPECT_GT(clockAt, otherAt) << "bottom to top: " << stacking;
        EXPECT_TRUE(WaitUntil([&] { return ShownAt(*clock, g); }, 3s));
        Save(Screen(), "above");
        kill(logo, SIGTERM);
        desktop_.WaitExit(logo, 5s);
    }

    // A drag moves it by the pointer's travel, none of it lost, the grabbed
    // point staying under the pointer. Then to each edge: the layer stops it
    // there; a desktop that carries the drag out lets it go with the
    // pointer, partly beyond the edge. Where the desktop carries drags out
    // from the press on, a quick flick too.
    for (auto [dx, dy, steps, pause] : {std::tuple{-150, -100, 12, "0.06"}, {90, 60, 3, "0.01"}}) {
        if (steps == 3 && !s.carriesDrags) break;
        Geometry from = Where(*clock);
        Drag(from.x + 20, from.y + 20, from.x + 20 + dx, from.y + 20 + dy, steps, pause);
        EXPECT_TRUE(WaitUntil(
            [&] { return Where(*clock).x == from.x + dx && Where(*clock).y == from.y + dy; }, 3s))
            << "from " << from.x << ", " << from.y << " by " << dx << ", " << dy
            << " the clock went to " << Where(*clock).x << ", " << Where(*clock).y;
    }
    struct Edge {
        const char* name;
        int toX, toY;  // where the pointer goes, 2 pixels inside the desktop
        bool horizontal, far;
    };
    for (Edge e : {Edge{"left", 2, -1, true, false}, Edge{"top", -1, 2, false, false},
                   Edge{"right", kWidth - 3, -1, true, true},
                   Edge{"bottom", -1, kHeight - 3, false, true}}) {
        Geometry at = Where(*clock);
        int grabX = at.x + 20, grabY = at.y + 20;
        Drag(grabX, grabY, e.toX < 0 ? grabX : e.toX, e.toY < 0 ? grabY : e.toY, 8);
        int size = e.horizontal ? at.width : at.height;
        int edge = e.far ? (e.horizontal ? kWidth : kHeight) - size : 0;
        int pointer =
            e.horizontal ? e.toX - 20 : e.toY - 20;  // the grabbed point under the pointer
        auto place = [&] { return e.horizontal ? Where(*clock).x : Where(*clock).y; };
        auto reached = [&] {
            return s.carriesDrags ? std::abs(place() - pointer) <= 1 : place() == edge;
        };
        EXPECT_TRUE(WaitUntil(reached, 3s)) << e.name << " edge: the clock stands at "
                                            << Where(*clock).x << ", " << Where(*clock).y;
        // Back towards the middle, by a point of it that is on the screen.
        at = Where(*clock);
        int x = std::clamp(at.x + at.width / 2, 5, kWidth - 5);
        int y = std::clamp(at.y + at.height / 2, 5, kHeight - 5);
        Drag(x, y, (x + kWidth / 2) / 2, (y + kHeight / 2) / 2, 6);
    }
    Geometry dragged = Where(*clock);
    EXPECT_TRUE(WaitUntil([&] { return ShownAt(*clock, dragged); }, 3s));
    Save(Screen(), "dragged");

    // The menu by the right button, at the pointer; Esc closes it.
    auto menu = OpenMenu(dragged);
    ASSERT_TRUE(menu.has_value()) << "no menu";
    Geometry m = Where(*menu);
    // (A pixel off under sway, whose pointer is a half pixel off in a window
    // it centred.)
    EXPECT_NEAR(m.x, dragged.x + 25, 1);
    EXPECT_NEAR(m.y, dragged.y + 25, 1);
    EXPECT_TRUE(WaitUntil([&] { return ShownAt(*menu, m); }, 3s));
    Save(Screen().Crop(m.x, m.y, m.width, m.height), "menu");
    Input("xdotool key Escape");
    EXPECT_TRUE(desktop_.NoneViewable("#32768", 5s));

    // The dialog by the menu's accelerator, closed by Enter; then by a click
    // on its item, closed by a click on its button.
    for (bool byMouse : {false, true}) {
        SCOPED_TRACE(byMouse ? "by mouse" : "by keyboard");
        menu = OpenMenu(dragged);
        ASSERT_TRUE(menu.has_value()) << "no menu";
        m = Where(*menu);
        if (byMouse)
            Click(m.x + m.width / 2, m.y + 4 + 3 * (m.height - 16) / 6, 1);
        else
            Input("xdotool key a");
        auto dialog = OpenDialog();
        ASSERT_TRUE(dialog.has_value()) << "no dialog";
        EXPECT_TRUE(desktop_.NoneViewable("#32768", 5s)) << "the menu stays open beside the dialog";
        // Its picture from the X server, on the screen wherever the desktop put it.
        Picture text = XPicture(*dialog).Crop(10, 10, 90, 30);
        ASSERT_FALSE(text.Uniform());
        Input("xdotool" + Move(kWidth - 5, 5));  // the pointer, drawn on the screen, out of the way
        EXPECT_TRUE(WaitUntil([&] { return FindIn(Screen(), text).has_value(); }, 5s));
        Save(Screen(), byMouse ? "dialog-by-mouse" : "dialog");
        Geometry d = Where(*dialog);
        if (byMouse)
            Click(d.x + d.width * 155 / 187, d.y + d.height * 42 / 59, 1);  // OK
        else
            Input("xdotool key Return");
        EXPECT_TRUE(WaitUntil([&] { return !Where(*dialog).viewable; }, 5s));
    }
    EXPECT_TRUE(Where(*clock).viewable);

    // Ended as a session's end does: where it stands is saved.
    Geometry last = Where(*clock);
    kill(pid, SIGTERM);
    EXPECT_EQ(desktop_.WaitExit(pid, 10s), 0);
    EXPECT_EQ(support::ReadDword("x"), last.x);
    EXPECT_EQ(support::ReadDword("y"), last.y);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ClockInSession, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
