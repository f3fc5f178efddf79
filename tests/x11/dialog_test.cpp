// The version dialog and the keyboard focus on a real X server: under a
// window manager the dialog's X window is its client area alone, where the
// layer put it and painted to its edges; without one it shows the layer's
// own frame; a minimised dialog does not leave the clock stuck; and the
// focus comes back to the clock when the dialog or a menu ends. What the
// screen shows is compared with the headless picture of the same dialog,
// drawn by the same code in this process.
#include <cstdio>

#include "clock_desktop.h"
#include "display/x11/x11.h"
#include "port/testing_dialog.h"
#include "shell/versiondlg.h"

namespace {

using namespace x11test;

struct HeadlessDialog {
    RECT window{}, client{};  // screen coordinates
    Picture whole;            // frame and client area
    Picture Client() const {
        return whole.Crop(client.left - window.left, client.top - window.top,
                          client.right - client.left, client.bottom - client.top);
    }
};

// The version dialog of a clock whose top-left is (x, y), headless.
HeadlessDialog HeadlessVersionDialog(int x, int y) {
    HeadlessDialog out;
    HWND owner = support::MakeFaceWindow();
    SetWindowPos(owner, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    port::testing::SetIdleHook([&] {
        HWND dialog = port::testing::OpenDialog();
        if (dialog == nullptr) return;
        auto info = port::testing::DescribeDialog(dialog);
        out.window = info.window;
        out.client = info.client;
        out.whole.pixels =
            port::testing::DialogPicture(dialog, &out.whole.width, &out.whole.height);
        EndDialog(dialog, 1);
        PostMessageA(nullptr, WM_NULL, 0, 0);  // for the loop to look again
    });
    DialogBoxParamA(port::testing::Instance(), MAKEINTRESOURCEA(IDD_VERSION), owner, VersionDlgProc,
                    0);
    port::testing::SetIdleHook(nullptr);
    DestroyWindow(owner);
    return out;
}

class DialogOnDesktop : public ClockOnDesktop {
  protected:
    void SetUp() override {
        ClockOnDesktop::SetUp();
        if (!IsSkipped() && (!MenusBuilt() || !DialogsBuilt()))
            GTEST_SKIP() << "menus or dialogs are not built";
    }
    // Opens the version dialog from the clock's menu; its X window.
    unsigned long OpenVersionDialog(int clockX, int clockY) {
        Click(clockX + 20, clockY + 20, 3);
        if (!OpenMenu()) return 0;
        desktop_.Tool("xdotool key a");
        unsigned long dialog = 0;
        WaitUntil(
            [&] {
                for (unsigned long w : desktop_.FindWindows("#32770"))
                    if (Where(w).viewable) dialog = w;
                return dialog != 0;
            },
            10s);
        return dialog;
    }
    unsigned long Focus() {
        return std::strtoul(desktop_.Tool("xdotool getwindowfocus").c_str(), nullptr, 10);
    }
    // The screen in `g`, once it has stopped changing.
    Picture Settled(const Geometry& g) {
        Picture shot;
        WaitUntil(
            [&] {
                std::this_thread::sleep_for(100ms);
                Picture next = desktop_.Screenshot().Crop(g.x, g.y, g.width, g.height);
                bool same = next.pixels == shot.pixels;
                shot = next;
                return same;
            },
            5s);
        return shot;
    }
};

TEST_F(DialogOnDesktop,
       UnderAWindowManagerItsXWindowIsTheClientAreaWhereTheLayerPutItPaintedToTheEdges) {
    // Clear of the edges, and in the corner where the dialog is moved back
    // onto the screen.
    for (auto [x, y] : {std::pair{600, 500}, std::pair{kScreenWidth - 50, kScreenHeight - 50}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        HeadlessDialog expected = HeadlessVersionDialog(x, y);
        unsigned long clock = StartClockAt(x, y);
        ASSERT_NE(clock, 0u);
        unsigned long dialog = OpenVersionDialog(x, y);
        ASSERT_NE(dialog, 0u);
        const RECT& c = expected.client;
        EXPECT_TRUE(WaitUntil(
            [&] {
                Geometry g = Where(dialog);
                return g.x == c.left && g.y == c.top && g.width == c.right - c.left &&
                       g.height == c.bottom - c.top;
            },
            5s))
            << Where(dialog).x << "," << Where(dialog).y << " " << Where(dialog).width << "x"
            << Where(dialog).height;
        // The manager's frame goes around it, on the screen.
        int left = 0, right = 0, top = 0, bottom = 0;
        std::sscanf(desktop_.Property(dialog, "_NET_FRAME_EXTENTS").c_str(), "%d, %d, %d, %d",
                    &left, &right, &top, &bottom);
        EXPECT_GT(top, 0);
        Geometry g = Where(dialog);
        EXPECT_GE(g.x - left, 0);
        EXPECT_GE(g.y - top, 0);
        EXPECT_LE(g.x + g.width + right, kScreenWidth);
        EXPECT_LE(g.y + g.height + bottom, kScreenHeight);
        // Every pixel is the dialog's own.
        Picture shot = Settled(g);
        desktop_.SavePng(Settled(Geometry{g.x - left, g.y - top, g.width + left + right,
                                          g.height + top + bottom}),
                         kShots + "/dialog-managed-" + std::to_string(x) + ".png");
        Picture want = expected.Client();
        if (shot.pixels != want.pixels)
            desktop_.SavePng(want, kShots + "/dialog-managed-expected.png");
        EXPECT_TRUE(shot.pixels == want.pixels) << "see " << kShots << "/dialog-managed-*.png";
        desktop_.Tool("xdotool key Return");
        EXPECT_TRUE(WaitUntil([&] { return !Where(dialog).viewable; }, 5s));
        EXPECT_EQ(Terminate(), 0);
    }
}

TEST_F(DialogOnDesktop, WithoutAWindowManagerItShowsTheLayersOwnFrame) {
    Desktop bare;
    ASSERT_TRUE(bare.Start(Home() + "/bare", Desktop::Shell::ServerOnly)) << bare.Problem();
    desktop_.Stop();
    support::WriteDword("x", 600);
    support::WriteDword("y", 500);
    HeadlessDialog expected = HeadlessVersionDialog(600, 500);
    pid_t pid = bare.Launch(
        {QUORVANE_BINARY_DIR "/src/quorvane"},
        {"XDG_CONFIG_HOME=" + Home() + "/config", "PORT_RUNTIME_DIR=" + Home() + "/run"},
        Home() + "/bare.log");
    ASSERT_TRUE(WaitUntil([&] { return !bare.FindWindows(kClockClass).empty(); }, 10s));
    std::this_thread::sleep_for(300ms);
    bare.Tool("xdotool mousemove 620 520 click 3 sleep 0.3 key a");
    unsigned long dialog = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (unsigned long w : bare.FindWindows("#32770"))
                if (bare.GeometryOf(w).value_or(Geometry{}).viewable) dialog = w;
            return dialog != 0;
        },
        10s));
    const RECT& w = expected.window;
    Geometry g = bare.GeometryOf(dialog).value_or(Geometry{});
    EXPECT_EQ(g.x, w.left);
    EXPECT_EQ(g.y, w.top);
    EXPECT_EQ(g.width, w.right - w.left);
    EXPECT_EQ(g.height, w.bottom - w.top);
    Picture shot;
    bool same = WaitUntil(
        [&] {
            return (shot = bare.Screenshot().Crop(g.x, g.y, g.width, g.height)).pixels ==
                   expected.whole.pixels;
        },
        5s);
    bare.SavePng(shot, kShots + "/dialog-bare.png");
    if (!same) bare.SavePng(expected.whole, kShots + "/dialog-bare-expected.png");
    EXPECT_TRUE(same) << "see " << kShots << "/dialog-bare*.png";
    bare.Tool("xdotool key Return");
    EXPECT_TRUE(
        WaitUntil([&] { return !bare.GeometryOf(dialog).value_or(Geometry{}).viewable; }, 5s));
    kill(pid, SIGTERM);
    EXPECT_EQ(bare.WaitExit(pid, 10s), 0);
}

TEST(MotifHints, FollowTheWin32Style) {
    using port::display::x11::MotifHintsOf;
    constexpr DWORD kThickFrame = 0x40000, kMinimizeBox = 0x20000, kMaximizeBox = 0x10000;
    const struct {
        const char* what;
        DWORD style;
        long flags, functions, decorations;
    } cases[] = {
        // A dialog frame: moved and closed, nothing else; a title, a border and the close button.
        {"the version dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 3, 4 | 32,
         2 | 8 | 16},
        {"a caption alone", WS_POPUP | WS_CAPTION, 3, 4, 2 | 8},
        {"a sizing frame with both boxes",
         WS_CAPTION | WS_SYSMENU | kThickFrame | kMinimizeBox | kMaximizeBox, 3,
         2 | 4 | 8 | 16 | 32, 2 | 4 | 8 | 16 | 32 | 64},
        {"boxes without a system menu", WS_CAPTION | kMinimizeBox | kMaximizeBox, 3, 4, 2 | 8},
        // Undecorated: only the decorations are stated, the manager's functions stay.
        {"the clock", WS_POPUP, 2, 0, 0},
        {"a bordered popup", WS_POPUP | WS_BORDER, 2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto hints = MotifHintsOf(c.style);
        EXPECT_EQ(hints.flags, c.flags);
        EXPECT_EQ(hints.functions, c.functions);
        EXPECT_EQ(hints.decorations, c.decorations);
    }
}

TEST_F(DialogOnDesktop,
       ItOffersNoMinimiseMaximiseOrResizeAndAMinimisedDialogDoesNotLeaveTheClockStuck) {
    unsigned long clock = StartClockAt(600, 500);
    ASSERT_NE(clock, 0u);
    unsigned long dialog = OpenVersionDialog(600, 500);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(desktop_.Property(dialog, "_MOTIF_WM_HINTS"), "0x3, 0x24, 0x1a, 0x0, 0x0");
    std::string actions = desktop_.Property(dialog, "_NET_WM_ALLOWED_ACTIONS");
    for (const char* no :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_FALSE(Has(actions, no)) << actions;
    // openbox minimises it (and the clock it is transient for) all the same.
    desktop_.Tool("xdotool windowminimize " + Hex(dialog));
    // It comes back, with the clock, at once or when the clock is clicked.
    if (!WaitUntil([&] { return Where(dialog).viewable && Where(clock).viewable; }, 2s))
        Click(620, 520, 1);
    EXPECT_TRUE(WaitUntil([&] { return Where(dialog).viewable && Where(clock).viewable; }, 5s));
    Shoot(Geometry{500, 400, 500, 300}, "dialog-after-minimise");
    EXPECT_TRUE(WaitUntil([&] { return Focus() == dialog; }, 5s)) << Focus();
    // Taken off the screen behind the program's back, it comes back when the
    // disabled clock is clicked, as Windows brings an owned window forward.
    desktop_.Tool("xdotool windowunmap " + Hex(dialog));
    ASSERT_TRUE(WaitUntil([&] { return !Where(dialog).viewable; }, 5s));
    Click(620, 520, 1);
    EXPECT_TRUE(WaitUntil([&] { return Where(dialog).viewable; }, 5s));
    EXPECT_TRUE(WaitUntil([&] { return Focus() == dialog; }, 5s)) << Focus();
    desktop_.Tool("xdotool key Return");
    EXPECT_TRUE(WaitUntil([&] { return !Where(dialog).viewable; }, 5s));
    // The clock is itself again: its menu opens.
    Click(620, 520, 3);
    EXPECT_TRUE(OpenMenu().has_value());
    desktop_.Tool("xdotool key Escape");
    EXPECT_TRUE(MenuClosed());
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(DialogOnDesktop, TheFocusComesBackToTheClockWhenTheDialogEndsAndWhenAMenuCloses) {
    unsigned long clock = StartClockAt(600, 500);
    ASSERT_NE(clock, 0u);
    // The keyboard all the way: a click for the focus, the Menu key, the
    // version item, Enter; then the Menu key again.
    Click(620, 520, 1);
    ASSERT_TRUE(WaitUntil([&] { return Focus() == clock; }, 5s));
    desktop_.Tool("xdotool key Menu");
    ASSERT_TRUE(OpenMenu().has_value());
    desktop_.Tool("xdotool key a");
    unsigned long dialog = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (unsigned long w : desktop_.FindWindows("#32770"))
                if (Where(w).viewable) dialog = w;
            return dialog != 0;
        },
        10s));
    EXPECT_TRUE(WaitUntil([&] { return Focus() == dialog; }, 5s));
    desktop_.Tool("xdotool key Return");
    EXPECT_TRUE(WaitUntil([&] { return !Where(dialog).viewable; }, 5s));
    EXPECT_TRUE(WaitUntil([&] { return Focus() == clock; }, 5s)) << Hex(Focus());
    desktop_.Tool("xdotool key Menu");
    EXPECT_TRUE(OpenMenu().has_value());
    desktop_.Tool("xdotool key Escape");
    EXPECT_TRUE(MenuClosed());
    // The tray icon's menu: the clock is active once it closes.
    if (TrayBuilt()) {
        desktop_.Tool("xdotool mousemove 20 20 click 1");  // the focus elsewhere, on the root
        std::optional<unsigned long> icon;
        ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(desktop_)).has_value(); }, 10s));
        Geometry i = Where(*icon);
        Click(i.x + i.width / 2, i.y + i.height / 2, 3);
        ASSERT_TRUE(OpenMenu().has_value());
        desktop_.Tool("xdotool key Escape");
        EXPECT_TRUE(MenuClosed());
        EXPECT_TRUE(WaitUntil([&] { return Focus() == clock; }, 5s)) << Hex(Focus());
        desktop_.Tool("xdotool key Menu");
        EXPECT_TRUE(OpenMenu().has_value());
        desktop_.Tool("xdotool key Escape");
        EXPECT_TRUE(MenuClosed());
    }
    EXPECT_EQ(Terminate(), 0);
}

}  // namespace
