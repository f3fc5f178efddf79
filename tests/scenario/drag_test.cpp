// Dragging the clock with real (injected) mouse input through the message
// loop: travel, capture, the desktop's edges, and the edge cases of the rule.
#include "shell/wndproc.h"
#include "support/program_fixture.h"

namespace {

using support::ProgramTest;
using support::WindowRect;

// Drives the running clock with injected mouse input and checks where the window ends up. SetUp
// stores a place and starts the program, so the 50 by 50 clock begins at (600, 400). The helpers
// queue an input and then call Run, so the window procedure has handled it before the next check.
// Two tests call MainWndProc directly to give it a message of their own making.
class DragTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The place must be stored before StartApp, because the program reads its settings at
        // start.
        support::WriteDword("x", 600);
        support::WriteDword("y", 400);
        ASSERT_EQ(StartApp(), 1);
        Run();
    }
    void MoveTo(int x, int y) {
        port::testing::MouseMoveTo(x, y);
        Run();
    }
    // The move comes first because a button press lands wherever the cursor is; (610, 420) grabs
    // the clock at client (10, 20).
    void Press(int x, int y) {
        MoveTo(x, y);
        port::testing::MouseDown(0);
        Run();
    }
    void Release() {
        port::testing::MouseUp(0);
        Run();
    }
    POINT TopLeft() {
        RECT r = WindowRect(g_hWnd);
        return POINT{r.left, r.top};
    }
};

TEST_F(DragTest, TheClockFollowsTheCursorsTravel) {
    Press(610, 420);
    EXPECT_EQ(GetCapture(), g_hWnd);
    MoveTo(650, 400);
    MoveTo(700, 380);
    // The grab point stays under the cursor: 700 - 10 = 690 and 380 - 20 = 360.
    EXPECT_EQ(TopLeft().x, 690);
    EXPECT_EQ(TopLeft().y, 360);
    Release();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(g_bDragging, 0);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(support::ReadDword("x"), 690);
    EXPECT_EQ(support::ReadDword("y"), 360);
}

TEST_F(DragTest, MovesWithoutAPressDoNothing) {
    MoveTo(610, 410);
    MoveTo(630, 440);
    EXPECT_EQ(TopLeft().x, 600);
    EXPECT_EQ(TopLeft().y, 400);
}

TEST_F(DragTest, APressAndReleaseWithoutMovementLeavesTheClock) {
    Press(620, 420);
    EXPECT_EQ(GetCapture(), g_hWnd);
    Release();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(TopLeft().x, 600);
    EXPECT_EQ(TopLeft().y, 400);
}

TEST_F(DragTest, ADragEndingOutsideTheClockEndsNormally) {
    Press(620, 420);
    MoveTo(900, 800);  // the clock follows, but the cursor is off it again
    MoveTo(1000, 900);
    Release();
    EXPECT_EQ(g_bDragging, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(TopLeft().x, 980);
    EXPECT_EQ(TopLeft().y, 880);
}

TEST_F(DragTest, TravelAgainstAnEdgeIsLostAndTheClockTurnsBackAtOnce) {
    Press(610, 410);
    MoveTo(0, 410);    // the clock reaches the left edge
    MoveTo(-200, 410); // the cursor goes on, captured, at negative client x
    EXPECT_EQ(TopLeft().x, 0);
    // Travel counts from the cursor's last place, not from the grab point. From -200 to -190 is 10
    // to the right, so the clock goes from 0 to 10; holding to the grab point would leave it at 0.
    MoveTo(-190, 410); // the first move back moves the clock right
    EXPECT_EQ(TopLeft().x, 10);
    Release();
}

TEST_F(DragTest, HardRightAndHardDownStopOnTheEdges) {
    Press(610, 410);
    MoveTo(5000, 410);
    EXPECT_EQ(TopLeft().x, 1280 - 50);
    MoveTo(5000, 5000);
    EXPECT_EQ(TopLeft().y, 1024 - 50);
    Release();
}

TEST_F(DragTest, NegativeCoordinatesMoveByTheTravelNotBy65536) {
    Press(600, 400);  // client (0, 0)
    // lParam 0xFFFEFFFF: x = -1, y = -2 in client coordinates.
    MainWndProc(g_hWnd, WM_MOUSEMOVE, MK_LBUTTON, static_cast<LPARAM>(0xFFFEFFFF));
    // Both halves of lParam are signed: 600 - 1 = 599 and 400 - 2 = 398. Read as unsigned, the low
    // half would be 65535 and throw the clock to the right edge.
    EXPECT_EQ(TopLeft().x, 599);
    EXPECT_EQ(TopLeft().y, 398);
    Release();
}

TEST_F(DragTest, ADesktopNarrowerThanTheClockPutsItsRightSideOnTheEdge) {
    port::testing::SetDesktopRect(RECT{0, 0, 30, 20});
    Press(610, 410);
    MoveTo(611, 411);
    // The clock cannot fit, so the right and bottom limits win over left and top, giving (-20,
    // -30).
    EXPECT_EQ(TopLeft().x, 30 - 50);
    EXPECT_EQ(TopLeft().y, 20 - 50);
    Release();
}

TEST_F(DragTest, AScreenSizeChangeDuringADragCountsAtTheNextMove) {
    Press(610, 410);
    port::testing::SetDesktopRect(RECT{0, 0, 640, 480});
    MoveTo(611, 410);
    // The new limit is 640 - 50 = 590, which overrides the move to 601; y = 400 is below its limit
    // of 430 and stays.
    EXPECT_EQ(TopLeft().x, 590);
    EXPECT_EQ(TopLeft().y, 400);
    Release();
}

TEST_F(DragTest, AReleaseWithoutADragReleasesTheCapture) {
    SetCapture(g_hWnd);
    MainWndProc(g_hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(g_bDragging, 0);
}

TEST_F(DragTest, ASecondPressRestartsTheDragFromTheNewPoint) {
    Press(610, 410);
    MoveTo(620, 410);
    port::testing::MouseDown(0);  // a double-click's second press
    Run();
    MoveTo(630, 410);
    EXPECT_EQ(TopLeft().x, 620);
    Release();
}

TEST_F(DragTest, EveryMoveRepaintsTheClock) {
    Press(610, 410);
    // MoveTo would also run the loop and paint, so the move is injected and dispatched alone,
    // leaving the update region to be seen.
    port::testing::MouseMoveTo(611, 410);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    DispatchMessageA(&msg);  // the move
    EXPECT_TRUE(GetUpdateRect(g_hWnd, nullptr, FALSE));
    Run();
    EXPECT_FALSE(GetUpdateRect(g_hWnd, nullptr, FALSE));
    Release();
}

}  // namespace
