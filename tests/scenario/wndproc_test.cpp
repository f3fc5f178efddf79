// The window procedure's routing: what each message does and returns, and
// what never reaches default processing.
#include "shell/wndproc.h"
#include "support/face_fixture.h"
#include "support/program_fixture.h"

namespace {

using support::ProgramTest;

TEST_F(ProgramTest, HandledMessagesReturnZeroAndSkipDefaultProcessing) {
    ASSERT_EQ(StartApp(), 1);
    Run();
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {WM_KEYDOWN, 'A', 1},          {WM_KEYDOWN, VK_APPS, 1},
        {WM_KEYUP, 'A', 0xC0000001},   {WM_COMMAND, 12345, 0},
        {WM_COMMAND, MAKEWPARAM(1, 7), 0}, {WM_TIMER, 77, 0},
        {WM_MOUSEMOVE, 0, MAKELPARAM(3, 4)}, {WM_LBUTTONUP, 0, 0},
        {WM_TRAYNOTIFY, 2, WM_RBUTTONUP}, {WM_TRAYNOTIFY, 1, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        size_t before = port::testing::DefaultProcessingCount(c.msg);
        EXPECT_EQ(MainWndProc(g_hWnd, c.msg, c.wParam, c.lParam), 0) << std::hex << c.msg;
        EXPECT_EQ(port::testing::DefaultProcessingCount(c.msg), before) << std::hex << c.msg;
    }
    // Holding a key down repeats WM_KEYDOWN; none of it does anything.
    for (int i = 0; i < 5; ++i) port::testing::KeyDown(VK_APPS);
    Run();
    EXPECT_EQ(port::testing::DefaultProcessingCount(WM_KEYDOWN), 0u);
    EXPECT_TRUE(IsWindow(g_hWnd));
}

TEST_F(ProgramTest, OtherMessagesGoToDefaultProcessing) {
    ASSERT_EQ(StartApp(), 1);
    for (UINT msg : {WM_CHAR, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_SYSKEYDOWN, WM_ENDSESSION}) {
        size_t before = port::testing::DefaultProcessingCount(msg);
        MainWndProc(g_hWnd, msg, 0, 0);
        EXPECT_EQ(port::testing::DefaultProcessingCount(msg), before + 1) << std::hex << msg;
    }
}

TEST_F(ProgramTest, ATimerWithAnyIdRedraws) {
    ASSERT_EQ(StartApp(), 1);
    Run();
    auto before = port::testing::WindowPixels(g_hWnd);
    port::testing::SetLocalTime(4, 40, 30);
    SendMessageA(g_hWnd, WM_TIMER, 0xBEEF, 0);
    EXPECT_NE(port::testing::WindowPixels(g_hWnd), before);
}

TEST_F(ProgramTest, EachPaintRedrawsTheWholeFaceAndValidatesItsRegion) {
    ASSERT_EQ(StartApp(), 1);
    Run();
    // Spoil the window's pixels, then ask for a repaint of one corner: the
    // whole face comes back, drawn at the time of the paint.
    HDC dc = GetDC(g_hWnd);
    RECT all{0, 0, 50, 50};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(g_hWnd, dc);
    port::testing::SetLocalTime(2, 30, 15);
    RECT corner{0, 0, 5, 5};
    InvalidateRect(g_hWnd, &corner, TRUE);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&msg);
    EXPECT_FALSE(GetUpdateRect(g_hWnd, nullptr, FALSE));
    EXPECT_EQ(port::testing::WindowPixel(g_hWnd, 25, 25), support::kDarkYellow);
    EXPECT_NE(port::testing::WindowPixel(g_hWnd, 40, 40), 0u);
    EXPECT_TRUE(port::testing::RunUntilIdle());  // and no second paint is waiting
}

TEST_F(ProgramTest, DestroyPostsQuitAfterTheShutdownHasRun) {
    ASSERT_EQ(StartApp(), 1);
    DestroyWindow(g_hWnd);
    EXPECT_EQ(support::ReadDword("x"), 1180);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 0u);
}

}  // namespace
