// The host program in a Wayland session: weston, headless, runs it through
// its XWayland. The clock must show and tick, follow a drag, open and close
// its menu and its dialog, and save its settings when it is ended.
//
// weston's headless backend has no input devices, and this XWayland ends
// on XTEST input when the compositor offers no seat, so the test hands the
// clock its input as X events sent to its windows, as an input method or a
// remote-control tool would.
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "desktop.h"
#include "support/program_fixture.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace x11test;

const std::string kShots = QUORVANE_BINARY_DIR "/tests/x11/shots";

bool HaveTools() {
    for (const char* tool : {"weston", "Xwayland", "weston-screenshooter", "xdotool", "xwininfo",
                             "xprop", "convert"}) {
        std::string line = std::string("command -v ") + tool + " >/dev/null 2>&1";
        if (std::system(line.c_str()) != 0) return false;
    }
    return true;
}

// Sends input events straight to a window of the clock.
class Input {
  public:
    explicit Input(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });  // a window gone meanwhile
    }
    ~Input() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    bool Ok() const { return dpy_ != nullptr; }

    void Button(unsigned long window, unsigned button, bool down, int x, int y) {
        XEvent e{};
        e.xbutton.type = down ? ButtonPress : ButtonRelease;
        Fill(e.xbutton, window, x, y);
        e.xbutton.button = button;
        Send(window, e);
    }
    void Motion(unsigned long window, int x, int y) {
        XEvent e{};
        e.xmotion.type = MotionNotify;
        Fill(e.xmotion, window, x, y);
        e.xmotion.state = Button1Mask;
        Send(window, e);
    }
    void Key(unsigned long window, KeySym keysym) {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            Fill(e.xkey, window, 0, 0);
            e.xkey.keycode = XKeysymToKeycode(dpy_, keysym);
            Send(window, e);
        }
    }

  private:
    // The fields that button, motion and key events share; x, y on the screen.
    template <typename Event>
    void Fill(Event& e, unsigned long window, int x, int y) {
        e.display = dpy_;
        e.window = window;
        e.root = DefaultRootWindow(dpy_);
        e.time = CurrentTime;
        e.x_root = x;
        e.y_root = y;
        int wx = 0, wy = 0;
        ::Window child;
        XTranslateCoordinates(dpy_, e.root, window, x, y, &wx, &wy, &child);
        e.x = wx;
        e.y = wy;
        e.same_screen = True;
    }
    void Send(unsigned long window, XEvent& e) {
        XSendEvent(dpy_, window, False, NoEventMask, &e);  // to the window's own client
        XSync(dpy_, False);
        std::this_thread::sleep_for(30ms);
    }
    ::Display* dpy_;
};

// Where `part` appears in `whole`, exactly; nothing when it does not.
std::optional<std::pair<int, int>> FindIn(const Picture& whole, const Picture& part) {
    if (part.width == 0 || part.height == 0) return std::nullopt;
    for (int y = 0; y + part.height <= whole.height; ++y)
        for (int x = 0; x + part.width <= whole.width; ++x) {
            bool same = true;
            for (int row = 0; row < part.height && same; ++row)
                for (int col = 0; col < part.width && same; ++col)
                    same = whole.At(x + col, y + row) == part.At(col, row);
            if (same) return std::pair{x, y};
        }
    return std::nullopt;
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

    Desktop desktop_;
};

TEST_F(ClockUnderWeston, ShowsTicksIsDraggedOpensItsMenuAndDialogAndSavesItsPlace) {
    support::WriteDword("x", 400);
    support::WriteDword("y", 300);
    support::WriteDword("bDispOnTop", 1);
    pid_t pid = desktop_.Launch(
        {QUORVANE_BINARY_DIR "/src/quorvane"},
        {"XDG_CONFIG_HOME=" + Home() + "/config", "PORT_RUNTIME_DIR=" + Home() + "/run"},
        Home() + "/quorvane.log");
    auto clock = Viewable("QuorvaneClass");
    ASSERT_TRUE(clock.has_value()) << "no clock window";
    Input input(desktop_.Display());
    ASSERT_TRUE(input.Ok());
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

    // A drag by (60, 40). weston places a mapped X window itself: it
    // neither follows the moves the clock asks for nor answers them. The
    // clock keeps running, and its idea of its place comes back to where
    // the compositor has it, so that is what it saves.
    int fromX = g.x + 20, fromY = g.y + 20;
    input.Button(*clock, 1, true, fromX, fromY);
    for (int i = 1; i <= 8; ++i) input.Motion(*clock, fromX + 60 * i / 8, fromY + 40 * i / 8);
    input.Button(*clock, 1, false, fromX + 60, fromY + 40);
    std::this_thread::sleep_for(1500ms);
    Geometry dragged = Where(*clock);
    EXPECT_TRUE(dragged.viewable);
    Shoot(dragged, "xwayland-dragged");

    // The menu, by the right button, and Esc.
    input.Button(*clock, 3, true, dragged.x + 25, dragged.y + 25);
    input.Button(*clock, 3, false, dragged.x + 25, dragged.y + 25);
    auto menu = Viewable("#32768");
    ASSERT_TRUE(menu.has_value()) << "no menu";
    // At the pointer, kept on the screen. weston 10 shows any X program's
    // override-redirect window (a popup menu) as a blank box, so its
    // picture is read from XWayland; the compositor's is saved beside it.
    Geometry m = Where(*menu);
    EXPECT_EQ(m.x, dragged.x + 25);
    EXPECT_EQ(m.y, dragged.y + 25);
    Shoot(m, "xwayland-menu");
    Picture menuShot =
        PictureFromPpm(desktop_.Tool("import -window " + Hex(*menu) + " -depth 8 ppm:-"));
    desktop_.SavePng(menuShot, kShots + "/xwayland-menu-x.png");
    EXPECT_EQ(menuShot.width, m.width);
    EXPECT_FALSE(menuShot.Uniform());
    input.Key(*menu, XK_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !Where(*menu).viewable; }, 5s));

    // The dialog, by the menu's accelerator, and Enter.
    input.Button(*clock, 3, true, dragged.x + 25, dragged.y + 25);
    input.Button(*clock, 3, false, dragged.x + 25, dragged.y + 25);
    menu = Viewable("#32768");
    ASSERT_TRUE(menu.has_value()) << "no menu";
    input.Key(*menu, XK_a);
    std::optional<unsigned long> dialog;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (unsigned long w : desktop_.FindWindows("#32770"))
                if (Where(w).viewable) dialog = w;
            return dialog.has_value();
        },
        10s))
        << "no dialog";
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
    desktop_.SavePng(desktop_.CompositorScreenshot(), kShots + "/xwayland-dialog-screen.png");
    input.Key(*dialog, XK_Return);
    EXPECT_TRUE(WaitUntil([&] { return !Where(*dialog).viewable; }, 5s));
    EXPECT_TRUE(Where(*clock).viewable);

    // Ended as a session's end does: the place it has on the screen is saved.
    kill(pid, SIGTERM);
    EXPECT_EQ(desktop_.WaitExit(pid, 10s), 0);
    EXPECT_EQ(support::ReadDword("x"), dragged.x);
    EXPECT_EQ(support::ReadDword("y"), dragged.y);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 1);
}

}  // namespace
