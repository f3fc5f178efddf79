// The layer itself on a real X server, in this process: the X11 display is
// selected as the host program selects it, on a desktop of the test's own
// (Xvfb, openbox, trayer), and what the Win32 calls report is compared with
// what the X tools see. One desktop serves the whole process.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "clock_desktop.h"
#include "display/display.h"
#include "display/x11/x11.h"
#include "support/filling_window.h"

namespace {

using namespace x11test;

// The desktop, and the layer's connection to it, for as long as the process
// runs; at its end the desktop is stopped and its folder taken away.
struct SharedHome {
    std::string home;
    Desktop desktop;
    bool up = false;
    SharedHome() {
        char pattern[] = "/tmp/quorvane-layer-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        home = pattern;
        if (!desktop.Start(home)) return;
        setenv("DISPLAY", desktop.Display().c_str(), 1);
        setenv("PORT_DISPLAY", "x11", 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("PORT_RUNTIME_DIR", (home + "/run").c_str(), 1);
        up = port::display::SelectForProgram() == nullptr;
    }
    ~SharedHome() {
        desktop.Stop();
        std::error_code ignored;
        if (!home.empty()) std::filesystem::remove_all(home, ignored);
    }
    SharedHome(const SharedHome&) = delete;
    SharedHome& operator=(const SharedHome&) = delete;
};

Desktop* SharedDesktop() {
    static SharedHome shared;
    return shared.up ? &shared.desktop : nullptr;
}

class LayerOnDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveTools()) GTEST_SKIP() << "the X test tools are not installed";
        desktop_ = SharedDesktop();
        ASSERT_NE(desktop_, nullptr) << "no desktop, or the layer could not connect to it";
    }
    // Runs the message loop until `done` holds or `timeout` passes; a timer
    // keeps the loop coming round.
    bool PumpUntil(HWND hwnd, const std::function<bool()>& done,
                   std::chrono::milliseconds timeout) {
        SetTimer(hwnd, kPumpTimer, 20, nullptr);
        auto deadline = std::chrono::steady_clock::now() + timeout;
        bool met = false;
        while (!(met = done()) && std::chrono::steady_clock::now() < deadline) {
            MSG msg;
            for (int i = 0; i < 4 && GetMessageA(&msg, nullptr, 0, 0) > 0; ++i)
                DispatchMessageA(&msg);
        }
        KillTimer(hwnd, kPumpTimer);
        return met;
    }
    std::optional<unsigned long> ShownTip() {
        for (unsigned long w : desktop_->FindWindows("tooltips_class32"))
            if (desktop_->GeometryOf(w).value_or(Geometry{}).viewable) return w;
        return std::nullopt;
    }

    static constexpr UINT_PTR kPumpTimer = 77;
    Desktop* desktop_ = nullptr;
};

// What the dialog's procedure saw of itself, and what the X tools saw.
struct Probe {
    Desktop* desktop = nullptr;
    int ticks = 0;
    bool moved = false;
    POINT before{};  // the client area's place before the move
    std::string lastDifference;
    bool agreed = false;
    bool agreedAfterMove = false;
};
Probe g_probe;

// Whether GetWindowRect, GetClientRect and ClientToScreen agree with the
// dialog's X window and the manager's frame around it.
bool AgreesWithTheScreen(HWND dialog) {
    Desktop& d = *g_probe.desktop;
    auto found = d.FindWindows("#32770");
    if (found.empty()) return false;
    Geometry g = d.GeometryOf(found.front()).value_or(Geometry{});
    int left = 0, right = 0, top = 0, bottom = 0;
    if (std::sscanf(d.Property(found.front(), "_NET_FRAME_EXTENTS").c_str(), "%d, %d, %d, %d",
                    &left, &right, &top, &bottom) != 4 ||
        !g.viewable)
        return false;
    RECT window, client;
    POINT origin{0, 0};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    ClientToScreen(dialog, &origin);
    char text[256];
    std::snprintf(
        text, sizeof text,
        "screen: client %d,%d %dx%d frame %d %d %d %d; layer: window %d,%d-%d,%d client %dx%d at "
        "%d,%d",
        g.x, g.y, g.width, g.height, left, right, top, bottom, window.left, window.top,
        window.right, window.bottom, client.right, client.bottom, origin.x, origin.y);
    g_probe.lastDifference = text;
    return origin.x == g.x && origin.y == g.y && client.right == g.width &&
           client.bottom == g.height && window.left == g.x - left && window.top == g.y - top &&
           window.right == g.x + g.width + right && window.bottom == g.y + g.height + bottom;
}

INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetTimer(dialog, 1, 50, nullptr);
        return TRUE;
    }
    if (message != WM_TIMER) return FALSE;
    ++g_probe.ticks;
    bool agrees = AgreesWithTheScreen(dialog);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    if (!g_probe.moved && agrees) {
        g_probe.agreed = true;
        g_probe.before = origin;
        // The user moves it through the window manager.
        auto found = g_probe.desktop->FindWindows("#32770");
        g_probe.desktop->Tool("xdotool windowmove " + Hex(found.front()) + " 100 120");
        g_probe.moved = true;
    } else if (g_probe.moved && agrees &&
               (origin.x != g_probe.before.x || origin.y != g_probe.before.y)) {
        g_probe.agreedAfterMove = true;
        EndDialog(dialog, 1);
    }
    if (g_probe.ticks > 100) EndDialog(dialog, 2);
    return TRUE;
}

TEST_F(LayerOnDesktop,
       ADialogsWindowRectClientRectAndClientToScreenAgreeWithTheScreenUnderAWindowManager) {
    if (!DialogsBuilt()) GTEST_SKIP() << "dialogs are not built";
    HWND owner = support::MakeFaceWindow();
    SetWindowPos(owner, nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(owner, SW_SHOW);
    g_probe = Probe{};
    g_probe.desktop = desktop_;
    INT_PTR result = DialogBoxParamA(port::testing::Instance(), MAKEINTRESOURCEA(IDD_VERSION),
                                     owner, ProbeProc, 0);
    EXPECT_EQ(result, 1) << g_probe.lastDifference;
    EXPECT_TRUE(g_probe.agreed) << g_probe.lastDifference;
    EXPECT_TRUE(g_probe.agreedAfterMove) << g_probe.lastDifference;
    DestroyWindow(owner);
}

TEST_F(LayerOnDesktop, AChildsOwnDrawingShowsInItsTopLevelWindowOnTheScreen) {
    HWND top = support::MakeFillingWindow(WS_POPUP, nullptr, 300, 200, 60, 40);
    // Half of it beyond the parent's right edge.
    support::MakeFillingWindow(WS_CHILD | WS_VISIBLE, top, 40, 10, 40, 20);
    ShowWindow(top, SW_SHOWNOACTIVATE);
    Picture shot;
    auto shows = [&] {
        shot = desktop_->Screenshot().Crop(300, 200, 80, 40);
        uint32_t parent = support::kFilledParentPixel, child = support::kFilledChildPixel;
        return shot.At(10, 5) == parent && shot.At(45, 15) == child && shot.At(59, 29) == child &&
               shot.At(59, 30) == parent && shot.At(65, 15) != child;
    };
    bool shown = PumpUntil(top, shows, 5s);
    desktop_->SavePng(shot, kShots + "/child-window.png");
    EXPECT_TRUE(shown) << "see child-window.png";
    DestroyWindow(top);
}

TEST_F(LayerOnDesktop, TheTipFollowsNimModifyAndGoesWithNimDelete) {
    if (!TrayBuilt()) GTEST_SKIP() << "tray icons are not built";
    HWND hwnd = support::MakeFaceWindow();
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = hwnd;
    nid.uID = 1;
    nid.uFlags = NIF_MESSAGE | NIF_TIP;
    nid.uCallbackMessage = WM_APP;
    std::strcpy(nid.szTip, "first");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &nid));
    std::optional<unsigned long> icon;
    ASSERT_TRUE(PumpUntil(
        hwnd, [&] { return (icon = DockedIcon(*desktop_)).has_value(); }, 10s));
    Geometry i = desktop_->GeometryOf(*icon).value_or(Geometry{});
    desktop_->Tool("xdotool mousemove " + std::to_string(i.x + i.width / 2) + " " +
                   std::to_string(i.y + i.height / 2));
    std::optional<unsigned long> tip;
    ASSERT_TRUE(PumpUntil(
        hwnd, [&] { return (tip = ShownTip()).has_value(); }, 5s));
    EXPECT_EQ(desktop_->Property(*tip, "_NET_WM_NAME"), "\"first\"");
    // A new text shows at once, in a tip of its size.
    std::strcpy(nid.szTip, "a longer second tip");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &nid));
    int wide = port::display::x11::TipPicture(u"a longer second tip").width;
    EXPECT_TRUE(PumpUntil(
        hwnd,
        [&] {
            tip = ShownTip();
            return tip && desktop_->Property(*tip, "_NET_WM_NAME") == "\"a longer second tip\"" &&
                   desktop_->GeometryOf(*tip).value_or(Geometry{}).width == wide;
        },
        2s));
    // The icon's end is the tip's.
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &nid));
    EXPECT_TRUE(PumpUntil(
        hwnd, [&] { return !ShownTip().has_value(); }, 5s));
    // An icon with no tip shows none; a tip given while the pointer rests
    // on it shows at once.
    nid.uID = 2;
    nid.uFlags = NIF_MESSAGE;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &nid));
    ASSERT_TRUE(PumpUntil(
        hwnd, [&] { return (icon = DockedIcon(*desktop_)).has_value(); }, 10s));
    i = desktop_->GeometryOf(*icon).value_or(Geometry{});
    desktop_->Tool("xdotool mousemove " + std::to_string(i.x + i.width / 2) + " " +
                   std::to_string(i.y + i.height / 2));
    EXPECT_FALSE(PumpUntil(
        hwnd, [&] { return ShownTip().has_value(); }, 1s));
    nid.uFlags = NIF_TIP;
    std::strcpy(nid.szTip, "late");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &nid));
    EXPECT_TRUE(PumpUntil(
        hwnd,
        [&] {
            return (tip = ShownTip()) && desktop_->Property(*tip, "_NET_WM_NAME") == "\"late\"";
        },
        2s));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &nid));
    DestroyWindow(hwnd);
}

}  // namespace
