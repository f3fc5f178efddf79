// The clock on a test desktop of its own: the fixture of the x11 tests and
// the checks they share (which parts the layer has, the open menu, the docked
// tray icon, screenshots kept for a person to look at).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "common/resource.h"
#include "desktop.h"
#include "support/face_fixture.h"
#include "support/program_fixture.h"

namespace x11test {

inline const char kClockClass[] = "QuorvaneClass";
inline const char kMenuClass[] = "#32768";
inline const std::string kShots = QUORVANE_BINARY_DIR "/tests/x11/shots";

inline bool HaveTools() {
    return ToolsInstalled(
        {"Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop", "import", "convert", "xrandr", "xdpyinfo"});
}

// Which parts of the layer this build has, asked of the layer itself.
inline bool MenusBuilt() { return LoadMenuA(port::testing::Instance(), MAKEINTRESOURCEA(IDR_RBUTTONMENU)) != nullptr; }

inline bool TrayBuilt() {
    HWND hwnd = support::MakeFaceWindow();
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = hwnd;
    nid.uID = 1;
    nid.uFlags = NIF_MESSAGE;
    nid.uCallbackMessage = WM_TRAYNOTIFY;
    bool added = Shell_NotifyIconA(NIM_ADD, &nid);
    if (added) Shell_NotifyIconA(NIM_DELETE, &nid);
    DestroyWindow(hwnd);
    return added;
}

inline INT_PTR CALLBACK EndAtOnce(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) EndDialog(dialog, 7);
    return message == WM_INITDIALOG;
}
inline bool DialogsBuilt() {
    return DialogBoxParamA(port::testing::Instance(), MAKEINTRESOURCEA(IDD_VERSION), nullptr, EndAtOnce, 0) == 7;
}

inline bool Has(const std::string& list, const char* item) { return list.find(item) != std::string::npos; }

class ClockOnDesktop : public support::ProgramTest {
protected:
    void SetUp() override {
        support::ProgramTest::SetUp();
        if (!HaveTools()) GTEST_SKIP() << "the X test tools are not installed (scripts/setup.sh installs them)";
        ASSERT_TRUE(desktop_.Start(Home())) << desktop_.Problem();
        std::filesystem::create_directories(kShots);
    }
    void TearDown() override {
        desktop_.Stop();
        support::ProgramTest::TearDown();
    }

    pid_t StartProgram() {
        return desktop_.Launch({QUORVANE_BINARY_DIR "/src/quorvane"},
                               {"XDG_CONFIG_HOME=" + Home() + "/config", "PORT_RUNTIME_DIR=" + Home() + "/run"},
                               Home() + "/quorvane.log");
    }
    // Starts the clock and waits until its window is on the screen.
    unsigned long StartClock() {
        pid_ = StartProgram();
        unsigned long window = 0;
        bool shown = WaitUntil(
            [&] {
                auto windows = desktop_.FindWindows(kClockClass);
                if (windows.empty()) return false;
                window = windows.front();
                auto g = desktop_.GeometryOf(window);
                return g && g->viewable;
            },
            15s);
        EXPECT_TRUE(shown) << "no clock window";
        return window;
    }
    // Starts the clock with a saved place; 0 when it does not show there.
    unsigned long StartClockAt(int x, int y) {
        support::WriteDword("x", x);
        support::WriteDword("y", y);
        unsigned long clock = StartClock();
        return clock != 0 && StandsAt(clock, x, y) ? clock : 0;
    }
    Geometry Where(unsigned long window) { return desktop_.GeometryOf(window).value_or(Geometry{}); }
    // Waits until the window stands at (x, y).
    bool StandsAt(unsigned long window, int x, int y) {
        return WaitUntil([&] { auto g = Where(window); return g.x == x && g.y == y; }, 5s);
    }
    std::string State(unsigned long window) { return desktop_.Property(window, "_NET_WM_STATE"); }
    bool OnTop(unsigned long window) { return Has(State(window), "_NET_WM_STATE_ABOVE"); }
    // Ends the clock with SIGTERM, as a logout does; its exit code.
    std::optional<int> Terminate() {
        kill(pid_, SIGTERM);
        return desktop_.WaitExit(pid_, 10s);
    }
    void Drag(int fromX, int fromY, int toX, int toY) {
        std::string steps;
        for (int i = 1; i <= 8; ++i)
            steps += " mousemove " + std::to_string(fromX + (toX - fromX) * i / 8) + " " +
                     std::to_string(fromY + (toY - fromY) * i / 8) + " sleep 0.03";
        desktop_.Tool("xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) +
                      " mousedown 1" + steps + " mouseup 1");
    }
    void Click(int x, int y, int button) {
        desktop_.Tool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " +
                      std::to_string(button));
    }
    std::optional<unsigned long> OpenMenu() { return desktop_.ViewableWindow(kMenuClass, 5s); }
    bool MenuClosed() { return desktop_.NoneViewable(kMenuClass, 5s); }
    void Shoot(const Geometry& g, const std::string& name) {
        Picture shot = desktop_.Screenshot().Crop(g.x, g.y, g.width, g.height);
        desktop_.SavePng(shot, kShots + "/" + name + ".png");
    }

    Desktop desktop_;
    pid_t pid_ = -1;
};

// The tray's window that holds the icon: the icon window's parent is not the root.
inline std::optional<unsigned long> DockedIcon(const Desktop& desktop) {
    for (unsigned long w : desktop.FindWindows("Quorvane"))
        if (desktop.ParentOf(w) != desktop.Root() && desktop.GeometryOf(w).value_or(Geometry{}).viewable) return w;
    return std::nullopt;
}

}  // namespace x11test
