// The notification icon and the popup menu: where the popup opens and from
// what, its commands, always-on-top kept in step, and the clock ticking on
// while the menu is open. The test acts from the idle hook while the menu's
// modal loop waits, as a user would while looking at the open menu.
#include <functional>

#include "common/resource.h"
#include "support/face_fixture.h"
#include "support/program_fixture.h"

namespace {

using support::ProgramTest;

class TrayTest : public ProgramTest {
protected:
    void Start(std::optional<int> storedTop = std::nullopt) {
        support::WriteDword("x", 300);
        support::WriteDword("y", 200);
        if (storedTop) support::WriteDword("bDispOnTop", *storedTop);
        ASSERT_EQ(StartApp(), 1);
        Run();
    }
    // Runs the program; `whileOpen` is called once with the popup that opens,
    // and then the popup is closed with Esc if it is still open.
    std::optional<port::testing::PopupMenuInfo> RunWithMenu(
        const std::function<void(const port::testing::PopupMenuInfo&)>& whileOpen = nullptr) {
        std::optional<port::testing::PopupMenuInfo> seen;
        port::testing::SetIdleHook([&] {
            auto open = port::testing::OpenPopupMenu();
            if (!open) return;
            if (!seen) {
                seen = open;
                if (whileOpen) whileOpen(*open);
            }
            if (port::testing::OpenPopupMenu()) {
                port::testing::KeyDown(VK_ESCAPE);
                port::testing::KeyUp(VK_ESCAPE);
            }
        });
        Run();
        port::testing::SetIdleHook(nullptr);
        return seen;
    }
    bool Topmost() { return (GetWindowLongA(g_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    bool Checked() { return port::testing::IsMenuItemChecked(g_hMenu, IDM_TOPMOST); }
    void ChooseFromTray(UINT id) {
        port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
        RunWithMenu([&](const port::testing::PopupMenuInfo&) { port::testing::ChoosePopupItem(id); });
        Run();
    }
};

TEST_F(TrayTest, TheIconIsTheSmallImageWithItsTipAndCallback) {
    Start();
    auto icons = port::testing::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].owner, g_hWnd);
    EXPECT_EQ(icons[0].id, 1u);
    EXPECT_EQ(icons[0].callbackMessage, 0x8064u);
    EXPECT_EQ(icons[0].tip, "Quorvane");
    ASSERT_EQ(icons[0].width, 16);
    ASSERT_EQ(icons[0].height, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(icons[0].transparent[i * 16]) << "left column, row " << i;
        EXPECT_TRUE(icons[0].transparent[15 * 16 + i]) << "bottom row, column " << i;
    }
    EXPECT_FALSE(icons[0].transparent[1]);
    EXPECT_EQ(icons[0].pixels[1], 0xFFFFFFu);       // white top edge
    EXPECT_EQ(icons[0].pixels[15], 0x000000u);      // black right edge
    EXPECT_EQ(icons[0].pixels[1 * 16 + 8], 0x00FF00u);  // the lime mark at 12
}

// A tray host that starts anew announces itself with "TaskbarCreated". A
// new one knows no icons, and the clock adds its own again; one that kept
// the icon (the layer re-docks by itself) refuses the second add, and the
// clock's record is brought up to date instead. Either way there is one.
TEST_F(TrayTest, TaskbarCreatedBringsTheIconBackOnceWhetherTheTrayLostItOrNot) {
    Start();
    auto expectOneWorkingIcon = [&](const char* when) {
        auto icons = port::testing::NotifyIcons();
        ASSERT_EQ(icons.size(), 1u) << when;
        EXPECT_EQ(icons[0].owner, g_hWnd) << when;
        EXPECT_EQ(icons[0].id, 1u) << when;
        EXPECT_EQ(icons[0].callbackMessage, 0x8064u) << when;
        EXPECT_EQ(icons[0].tip, "Quorvane") << when;
        EXPECT_EQ(icons[0].width, 16) << when;
        port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
        EXPECT_TRUE(RunWithMenu()) << when;
    };
    EXPECT_NE(g_uMsgTaskbarCreated, 0u);
    EXPECT_EQ(g_uMsgTaskbarCreated, RegisterWindowMessageA("TaskbarCreated"));
    port::testing::TrayAppeared();
    Run();
    expectOneWorkingIcon("the tray kept the icon");
    // The tray that ended took the icon with it.
    Shell_NotifyIconA(NIM_DELETE, reinterpret_cast<PNOTIFYICONDATAA>(&g_nid));
    ASSERT_TRUE(port::testing::NotifyIcons().empty());
    port::testing::TrayAppeared();
    Run();
    expectOneWorkingIcon("a new tray");
    EXPECT_TRUE(port::testing::DebugLines().empty());
    SendMessageA(g_hWnd, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(Run());
    EXPECT_TRUE(port::testing::NotifyIcons().empty());
}

TEST_F(TrayTest, OnlyTheRightButtonsReleaseOnTheIconOpensThePopup) {
    Start();
    for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MOUSEMOVE}) {
        port::testing::NotifyIconMouse(g_hWnd, 1, mouse);
        EXPECT_FALSE(RunWithMenu()) << std::hex << mouse;
    }
    for (WPARAM id : {0u, 2u, 0x10001u}) {
        PostMessageA(g_hWnd, WM_TRAYNOTIFY, id, WM_RBUTTONUP);
        EXPECT_FALSE(RunWithMenu()) << id;
    }
    port::testing::MouseMoveTo(700, 500);  // the pointer goes to the tray first
    Run();
    port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
    auto menu = RunWithMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->rect.left, 700);
    EXPECT_EQ(menu->rect.top, 500);
    EXPECT_EQ(menu->owner, g_hWnd);
    EXPECT_EQ(GetForegroundWindow(), g_hWnd);
}

TEST_F(TrayTest, ThePopupHoldsTheMenusItems) {
    Start();
    port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
    auto menu = RunWithMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 4u);
    EXPECT_EQ(menu->items[0].text, "常に最前面に表示(&T)");
    EXPECT_EQ(menu->items[0].id, static_cast<UINT>(IDM_TOPMOST));
    EXPECT_TRUE(menu->items[0].checked);
    EXPECT_EQ(menu->items[1].text, "ﾊﾞｰｼﾞｮﾝ情報(&A)");
    EXPECT_EQ(menu->items[1].id, static_cast<UINT>(IDM_VERSION));
    EXPECT_TRUE(menu->items[2].separator);
    EXPECT_EQ(menu->items[3].text, "終了(&X)");
    EXPECT_EQ(menu->items[3].id, static_cast<UINT>(IDM_EXIT));
}

TEST_F(TrayTest, ARightReleaseOnTheClockOpensThePopupThere) {
    Start();
    port::testing::MouseMoveTo(310, 220);
    port::testing::MouseDown(1);
    port::testing::MouseUp(1);
    auto menu = RunWithMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->rect.left, 310);
    EXPECT_EQ(menu->rect.top, 220);
}

TEST_F(TrayTest, TheAppsKeysReleaseOpensThePopupAtTheClocksCorner) {
    Start();
    port::testing::KeyDown(VK_APPS);
    EXPECT_FALSE(RunWithMenu());  // the press alone opens nothing
    port::testing::KeyUp(VK_APPS);
    auto menu = RunWithMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->rect.left, 300);
    EXPECT_EQ(menu->rect.top, 200);
}

TEST_F(TrayTest, ThePopupStaysOnTheScreen) {
    Start();
    port::testing::MouseMoveTo(1279, 1023);
    Run();
    port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
    auto menu = RunWithMenu();
    ASSERT_TRUE(menu);
    EXPECT_LE(menu->rect.right, 1280);
    EXPECT_LE(menu->rect.bottom, 1024);
    EXPECT_GE(menu->rect.left, 0);
}

TEST_F(TrayTest, AlwaysOnTopTwiceComesBackToWhereItStarted) {
    Start();
    EXPECT_TRUE(Topmost());
    EXPECT_TRUE(Checked());
    ChooseFromTray(IDM_TOPMOST);
    EXPECT_FALSE(Topmost());
    EXPECT_FALSE(Checked());
    EXPECT_EQ(g_bDispOnTop, 0);
    ChooseFromTray(IDM_TOPMOST);
    EXPECT_TRUE(Topmost());
    EXPECT_TRUE(Checked());
    EXPECT_EQ(g_bDispOnTop, 1);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 1);
}

TEST_F(TrayTest, AStoredFiveStartsOnTopAndItsFirstToggleSavesZero) {
    Start(5);
    EXPECT_TRUE(Topmost());
    EXPECT_TRUE(Checked());
    ChooseFromTray(IDM_TOPMOST);
    EXPECT_EQ(g_bDispOnTop, 0);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 0);
}

TEST_F(TrayTest, AStoredZeroStartsUncheckedAndNotOnTop) {
    Start(0);
    EXPECT_FALSE(Topmost());
    EXPECT_FALSE(Checked());
    ChooseFromTray(IDM_TOPMOST);
    EXPECT_TRUE(Topmost());
    ChooseFromTray(IDM_TOPMOST);
    EXPECT_FALSE(Topmost());
    EXPECT_EQ(g_bDispOnTop, 0);
}

TEST_F(TrayTest, ExitReturnsOnlyWhenTheWindowAndTheIconAreGone) {
    Start();
    HWND hwnd = g_hWnd;
    SendMessageA(hwnd, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(port::testing::NotifyIcons().empty());
    EXPECT_EQ(port::testing::LiveMenus(), 0u);
    EXPECT_FALSE(Run());
    EXPECT_EQ(support::ReadDword("x"), 300);
}

TEST_F(TrayTest, ExitChosenWithItsAcceleratorClosesTheClock) {
    Start();
    port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
    RunWithMenu([](const port::testing::PopupMenuInfo&) {
        port::testing::KeyDown('X');
        port::testing::KeyUp('X');
    });
    EXPECT_FALSE(IsWindow(g_hWnd));
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(TrayTest, CommandsAreTheLowWordAndOthersDoNothing) {
    Start();
    for (WPARAM w : {WPARAM{0}, WPARAM{1}, WPARAM{40000}, WPARAM{40004}, WPARAM{0xFFFF}}) {
        SendMessageA(g_hWnd, WM_COMMAND, w, 0);
        EXPECT_TRUE(IsWindow(g_hWnd));
        EXPECT_TRUE(Topmost());
    }
    SendMessageA(g_hWnd, WM_COMMAND, MAKEWPARAM(IDM_TOPMOST, 1), 0);
    EXPECT_FALSE(Topmost());
    SendMessageA(g_hWnd, WM_COMMAND, MAKEWPARAM(IDM_TOPMOST, 0xFFFF), 0);
    EXPECT_TRUE(Topmost());
}

TEST_F(TrayTest, TheClockTicksWhileTheMenuIsOpen) {
    Start();
    EXPECT_FALSE(port::testing::TextEngineLoaded());  // fonts wait for the first menu
    std::vector<std::vector<uint32_t>> faces;
    port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
    int idles = 0;
    port::testing::SetIdleHook([&] {
        if (!port::testing::OpenPopupMenu()) return;
        faces.push_back(port::testing::WindowPixels(g_hWnd));
        if (++idles < 4) {
            port::testing::AdvanceTime(1000);
            return;
        }
        auto menu = port::testing::OpenPopupMenu();
        port::testing::WriteBmp(QUORVANE_BINARY_DIR "/tests/scenario/popup_menu.bmp",
                                port::testing::WindowPixels(menu->window), menu->rect.right - menu->rect.left,
                                menu->rect.bottom - menu->rect.top);
        port::testing::MouseMoveTo(10, 10);  // a click elsewhere closes it
        port::testing::MouseDown(0);
        port::testing::MouseUp(0);
    });
    Run();
    port::testing::SetIdleHook(nullptr);
    EXPECT_TRUE(port::testing::TextEngineLoaded());
    ASSERT_GE(faces.size(), 3u);
    EXPECT_NE(faces[0], faces[1]);
    EXPECT_NE(faces[1], faces[2]);
    EXPECT_FALSE(port::testing::OpenPopupMenu());
    EXPECT_TRUE(IsWindow(g_hWnd));
}

}  // namespace

namespace {

// A window of a class of its own, beside the clock's.
HWND SmallWindow(const char* className, WNDPROC proc, DWORD style) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    if (RegisterClassA(&wc) == 0) return nullptr;
    return CreateWindowExA(0, className, "", WS_POPUP | style, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// A tray host that shows the icon's menu itself is given the program's own
// menu, with nothing opened or brought forward meanwhile, and an item
// chosen in the host's copy acts as in the popup; one the menu does not
// have does nothing.
TEST_F(TrayTest, AHostShowingTheMenuItselfIsGivenTheProgramsMenuAndItsChoiceActsAsInThePopup) {
    Start();
    HWND other = SmallWindow("OtherWindow", DefWindowProcA, WS_VISIBLE);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    EXPECT_EQ(port::testing::HostAsksForIconMenu(g_hWnd, 1), GetSubMenu(g_hMenu, 0));
    EXPECT_FALSE(port::testing::OpenPopupMenu().has_value());
    EXPECT_EQ(GetForegroundWindow(), other);
    Run();
    EXPECT_TRUE(Topmost()) << "asking chose something";
    for (UINT command : {0u, 40004u}) {
        port::testing::HostChoosesFromIconMenu(g_hWnd, 1, command);
        Run();
        EXPECT_TRUE(Topmost());
    }
    port::testing::HostChoosesFromIconMenu(g_hWnd, 1, IDM_TOPMOST);
    EXPECT_EQ(GetForegroundWindow(), g_hWnd);  // as the program brings itself forward for its menu
    Run();
    EXPECT_FALSE(Topmost());
    EXPECT_FALSE(Checked());
    port::testing::HostChoosesFromIconMenu(g_hWnd, 1, IDM_EXIT);
    Run();
    EXPECT_FALSE(IsWindow(g_hWnd));
    DestroyWindow(other);
}

// With TPM_RETURNCMD the choice is TrackPopupMenu's return value, and no
// WM_COMMAND is posted.
namespace {
UINT g_returned = 0xFFFF;
UINT g_commands = 0;
HMENU g_returnMenu = nullptr;
LRESULT CALLBACK ReturningProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP && lParam == WM_RBUTTONUP)
        g_returned = static_cast<UINT>(TrackPopupMenu(g_returnMenu, TPM_RETURNCMD, 0, 0, 0, hwnd, nullptr));
    if (msg == WM_COMMAND) ++g_commands;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
}  // namespace

TEST_F(TrayTest, AHostsChoiceIsTheReturnValueOfAMenuThatReturnsIt) {
    Start();
    HWND owner = SmallWindow("ReturningOwner", ReturningProc, 0);
    ASSERT_NE(owner, nullptr);
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = owner;
    nid.uID = 7;
    nid.uFlags = NIF_MESSAGE;
    nid.uCallbackMessage = WM_APP;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &nid));
    g_returnMenu = GetSubMenu(g_hMenu, 0);
    const struct {
        UINT choice, expected;  // choice 0: only asked
    } cases[] = {{IDM_VERSION, IDM_VERSION}, {40004, 0}, {0, 0}};
    for (const auto& c : cases) {
        g_returned = 0xFFFF;
        if (c.choice == 0)
            EXPECT_EQ(port::testing::HostAsksForIconMenu(owner, 7), g_returnMenu);
        else
            port::testing::HostChoosesFromIconMenu(owner, 7, c.choice);
        Run();
        EXPECT_EQ(g_returned, c.expected) << c.choice;
    }
    EXPECT_EQ(g_commands, 0u);
    Shell_NotifyIconA(NIM_DELETE, &nid);
    DestroyWindow(owner);
}
