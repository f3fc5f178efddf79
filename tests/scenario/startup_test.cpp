// Start-up and shutdown of the whole program: placement, the settings read
// at start and written at every close, the roads to the end, and what
// happens when the platform fails it.
#include "support/face_fixture.h"
#include "support/program_fixture.h"

namespace {

using support::ProgramTest;
using support::ReadDword;

// Runs the whole program from start to close and checks the window, the stored settings and what
// is left alive. StartApp gives 1 once the clock is up, and Run handles waiting messages, giving
// false once the quit message is reached. WM_CLOSE is mostly sent, not posted, so the settings are
// already written when SendMessage returns. The WinMain tests go through the real entry point,
// which returns only when the program has ended.
TEST_F(ProgramTest, AFirstRunCreatesTheKeyAndPlacesTheClockAtTheDefault) {
    EXPECT_FALSE(support::KeyExists("Software\\Tessamor"));
    ASSERT_EQ(StartApp(), 1);
    EXPECT_TRUE(support::KeyExists("Software\\Tessamor\\Quorvane"));
    EXPECT_TRUE(support::KeyExists("Software\\Tessamor\\Quorvane\\Settings"));
    RECT r = support::WindowRect(g_hWnd);
    // On the 1280 by 1024 test desktop the default is (1180, 974): flush with the bottom, with 50
    // pixels free to the right of the clock.
    EXPECT_EQ(r.left, 1280 - 100);
    EXPECT_EQ(r.top, 1024 - 50);
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_EQ(r.bottom - r.top, 50);
    EXPECT_EQ(GetWindowLongA(g_hWnd, GWL_STYLE), static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(GetWindowLongA(g_hWnd, GWL_EXSTYLE), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    // Nothing is written until the clock closes.
    EXPECT_FALSE(ReadDword("x"));
    EXPECT_FALSE(ReadDword("y"));
    EXPECT_FALSE(ReadDword("bDispOnTop"));
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(ReadDword("x"), 1180);
    EXPECT_EQ(ReadDword("y"), 974);
    EXPECT_EQ(ReadDword("bDispOnTop"), 1);
}

TEST_F(ProgramTest, AStoredPlacePartlyOnTheDesktopIsUsedUnchanged) {
    // At (1250, -30) a part of 30 by 20 pixels is still on the desktop, which is enough to keep
    // the place. The negative y must also survive being stored as an unsigned 32-bit value.
    support::WriteDword("x", 1250);
    support::WriteDword("y", -30);
    ASSERT_EQ(StartApp(), 1);
    RECT r = support::WindowRect(g_hWnd);
    EXPECT_EQ(r.left, 1250);
    EXPECT_EQ(r.top, -30);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(ReadDword("x"), 1250);
    EXPECT_EQ(ReadDword("y"), -30);
}

TEST_F(ProgramTest, AStoredPlaceWhollyOffTheDesktopStartsItAtTheDefaultAndTheExitSavesThat) {
    // 5000 is past the right edge, and a clock at -300 ends at -250, above the top, so no pixel
    // would show.
    support::WriteDword("x", 5000);
    support::WriteDword("y", -300);
    ASSERT_EQ(StartApp(), 1);
    RECT r = support::WindowRect(g_hWnd);
    EXPECT_EQ(r.left, 1280 - 100);
    EXPECT_EQ(r.top, 1024 - 50);
    // The stored values stay as they were while the clock runs.
    EXPECT_EQ(ReadDword("x"), 5000);
    EXPECT_EQ(ReadDword("y"), -300);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(ReadDword("x"), 1180);
    EXPECT_EQ(ReadDword("y"), 974);
}

TEST_F(ProgramTest, EveryCloseWritesAllThreeValues) {
    ASSERT_EQ(StartApp(), 1);
    // Someone changes the values while the clock runs; the close puts back
    // the window's real place and the flag in memory.
    support::WriteDword("x", 1);
    support::WriteDword("y", 2);
    support::WriteDword("bDispOnTop", 7);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(ReadDword("x"), 1180);
    EXPECT_EQ(ReadDword("y"), 974);
    // The 7 written from outside is overwritten by the flag in memory, so changes made while the
    // clock runs do not last.
    EXPECT_EQ(ReadDword("bDispOnTop"), 1);
}

TEST_F(ProgramTest, TheFaceIsDrawnBeforeTheFirstMessageAndOnEveryTick) {
    ASSERT_EQ(StartApp(), 1);
    // Drawn by UpdateWindow, before the loop has taken anything.
    auto first = port::testing::WindowPixels(g_hWnd);
    EXPECT_EQ(port::testing::WindowPixel(g_hWnd, 25, 25), support::kDarkYellow);
    // Changing the time alone draws nothing; the picture stays as it was until a tick or a paint.
    port::testing::SetLocalTime(10, 8, 0);
    Run();
    EXPECT_EQ(port::testing::WindowPixels(g_hWnd), first);
    Tick();  // 10:08:01: the second hand has moved
    auto second = port::testing::WindowPixels(g_hWnd);
    EXPECT_NE(second, first);
    // One millisecond short of the next tick, so the old picture must still stand.
    port::testing::AdvanceTime(999);
    Run();
    EXPECT_EQ(port::testing::WindowPixels(g_hWnd), second);  // no tick yet
    Tick();
    EXPECT_NE(port::testing::WindowPixels(g_hWnd), second);
}

// One program run per process: each case is a test of its own.
class ShowStateTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShowStateTest, TheShowStateGivenToWinMainIsIgnored) {
    bool sawVisible = false;
    // WinMain runs its own message loop, so the test can look at the window only from this hook,
    // called when the loop is idle. The posted close is what lets WinMain return; without it the
    // test would hang.
    port::testing::SetIdleHook([&] {
        sawVisible = IsWindowVisible(g_hWnd) != FALSE;
        PostMessageA(g_hWnd, WM_CLOSE, 0, 0);
    });
    char commandLine[] = "";
    // With SW_HIDE, a program that obeyed the argument would leave the window invisible and
    // sawVisible false.
    EXPECT_EQ(WinMain(g_hInst, nullptr, commandLine, GetParam()), 0);
    EXPECT_TRUE(sawVisible);
    // The hook refers to a local variable and must not outlive it.
    port::testing::SetIdleHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(States, ShowStateTest, ::testing::Values(SW_HIDE, SW_SHOWMINIMIZED, SW_SHOW));

TEST_F(ProgramTest, TheSessionEndQueryClosesAndSavesBeforeItIsAnswered) {
    ASSERT_EQ(StartApp(), 1);
    HWND hwnd = g_hWnd;
    // The close happens inside this call: the window is destroyed and the settings are written
    // before TRUE comes back, since the session may end right after the answer.
    LRESULT answer = SendMessageA(hwnd, WM_QUERYENDSESSION, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(ReadDword("x"), 1180);
    EXPECT_EQ(answer, TRUE);
    EXPECT_FALSE(Run());  // WM_QUIT was already queued
}

TEST_F(ProgramTest, LogoffClosesTheClockThroughTheMessageLoop) {
    ASSERT_EQ(StartApp(), 1);
    // Here the end of the session arrives through the loop, so nothing has closed until Run
    // handles it.
    port::testing::EndSession();
    EXPECT_FALSE(Run());
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(ReadDword("bDispOnTop"), 1);
    EXPECT_EQ(port::testing::LiveWindows(), 0u);
    EXPECT_EQ(port::testing::LiveTimers(), 0u);
}

TEST_F(ProgramTest, ACloseReleasesEveryObjectAndReportsNothing) {
    // Lines from before the start must not count against the program.
    port::testing::ClearDebugLines();
    ASSERT_EQ(StartApp(), 1);
    Tick(3);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Run());
    EXPECT_EQ(port::testing::LiveGdiObjects(), 0u);
    EXPECT_EQ(port::testing::LiveDcs(), 0u);
    EXPECT_EQ(port::testing::LiveTimers(), 0u);
    EXPECT_TRUE(port::testing::DebugLines().empty());
}

class StartFailureTest : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartFailureTest, WithoutAClassOrAWindowTheProgramEndsQuietly) {
    // The failure must be set before WinMain makes the call. The program then has to return 0
    // without entering its loop, where no window could ever end it.
    port::testing::FailCall(GetParam());
    port::testing::ClearDebugLines();
    char commandLine[] = "";
    EXPECT_EQ(WinMain(g_hInst, nullptr, commandLine, SW_SHOW), 0);
    EXPECT_EQ(port::testing::LiveWindows(), 0u);
    EXPECT_TRUE(port::testing::DebugLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Calls, StartFailureTest, ::testing::Values("RegisterClassA", "CreateWindowExA"));

TEST_F(ProgramTest, WithoutATimerTheFaceIsDrawnOnlyOnPaint) {
    port::testing::FailCall("SetTimer");
    ASSERT_EQ(StartApp(), 1);
    auto first = port::testing::WindowPixels(g_hWnd);
    // Five seconds pass, but with no timer no message asks for a redraw.
    Tick(5);
    EXPECT_EQ(port::testing::WindowPixels(g_hWnd), first);
    // A paint draws the time as it is now, five seconds on, so the picture changes even without
    // ticks.
    InvalidateRect(g_hWnd, nullptr, TRUE);
    Run();
    EXPECT_NE(port::testing::WindowPixels(g_hWnd), first);
}

TEST_F(ProgramTest, AFailedKillTimerIsReportedAndTheShutdownGoesOn) {
    ASSERT_EQ(StartApp(), 1);
    port::testing::ClearDebugLines();
    port::testing::FailCall("KillTimer");
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Run());
    ASSERT_FALSE(port::testing::DebugLines().empty());
    // The timer's report comes first; the checks after it show that the settings were still saved
    // and the drawing objects freed.
    EXPECT_EQ(port::testing::DebugLines()[0], "DebugMes: KillTimer() failed\r\n");
    EXPECT_EQ(ReadDword("x"), 1180);
    EXPECT_EQ(port::testing::LiveGdiObjects(), 0u);
}

TEST_F(ProgramTest, CreationGoesOnWhenItsPartsFail) {
    // These calls fail for the whole run, not just once, so the clock has no menu, tray icon, back
    // buffer or pens. Window creation must still succeed, and the close must cope with handles
    // that were never made.
    for (const char* call : {"LoadMenuA", "Shell_NotifyIconA", "CreateCompatibleBitmap", "CreatePen"})
        port::testing::FailCallAlways(call);
    ASSERT_EQ(StartApp(), 1);
    EXPECT_TRUE(IsWindowVisible(g_hWnd));
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Run());
}

}  // namespace
