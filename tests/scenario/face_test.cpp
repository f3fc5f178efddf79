// The clock face drawn through the headless layer under an injected time:
// colours, stacking of the hands, equal pictures for equal readings, and
// every failure path with its reports in order.
#include <cmath>

#include "support/face_fixture.h"

namespace {

using support::FaceTest;
using support::kDarkYellow;
using support::kWhite;

// Every pixel strictly between the centre and `end`, along the major axis,
// has `colour` (or `over`, the colour of a hand drawn later) at the line's
// own row or one beside it: independent of the exact line rule, but not of
// where the line goes.
void ExpectHand(const std::vector<uint32_t>& face, POINT end, uint32_t colour, const char* what,
                uint32_t over = 0xFFFFFFFF) {
    int dx = end.x - 25, dy = end.y - 25;
    // One step per pixel along the longer axis. An end at (25, 6) gives 19 steps, and the loop
    // checks rows 24 down to 7, leaving out the centre, which later hands cover, and the end,
    // which the line does not draw.
    int steps = std::max(std::abs(dx), std::abs(dy));
    for (int i = 1; i < steps; ++i) {
        double fx = 25 + dx * static_cast<double>(i) / steps;
        double fy = 25 + dy * static_cast<double>(i) / steps;
        bool found = false;
        for (int o = -1; o <= 1 && !found; ++o) {
            // The offset goes to the shorter axis only: a mostly horizontal hand may be a row off,
            // a mostly vertical one a column off.
            int x = static_cast<int>(std::lround(fx)) + (std::abs(dx) >= std::abs(dy) ? 0 : o);
            int y = static_cast<int>(std::lround(fy)) + (std::abs(dx) >= std::abs(dy) ? o : 0);
            // The picture is 50 pixels wide and stored row by row, so (x, y) is at y * 50 + x.
            found = face[y * 50 + x] == colour || face[y * 50 + x] == over;
        }
        EXPECT_TRUE(found) << what << " step " << i << " of " << steps;
    }
}

TEST_F(FaceTest, HandsHaveTheirColoursAndTheirEndPointsAreLeftOut) {
    // The pens and the back buffer must exist before the first drawing, and DeleteFaceObjects at
    // the end gives them back.
    CreateFaceObjects(g_hWnd);
    auto face = FaceAt(9, 15, 30);
    POINT p[3];
    CalcHandPoints(9, 15, 30, p);
    ExpectHand(face, p[0], kWhite, "hour");
    ExpectHand(face, p[1], kWhite, "minute");
    ExpectHand(face, p[2], kDarkYellow, "second");
    // The hands share the centre, so it shows the colour of the one drawn last.
    EXPECT_EQ(Pixel(25, 25), kDarkYellow);
    auto frame = support::FramePicture();
    // At 9:15:30 the hands point left, right and down, so none covers another's end, and the
    // untouched frame picture must show there.
    for (const POINT& end : p) EXPECT_EQ(Pixel(end.x, end.y), frame.At(end.x, end.y));
    DeleteFaceObjects();
}

TEST_F(FaceTest, SecondHandLiesOnTop) {
    CreateFaceObjects(g_hWnd);
    FaceAt(0, 0, 0);
    // At 0:00:00 the three hands point straight up over each other. The second hand's end is at
    // row 6, so its last drawn row is 7.
    for (int y = 7; y <= 25; ++y) EXPECT_EQ(Pixel(25, y), kDarkYellow) << "row " << y;
    EXPECT_NE(Pixel(25, 6), kDarkYellow);
    DeleteFaceObjects();
}

TEST_F(FaceTest, EqualReadingsGiveEqualPictures) {
    CreateFaceObjects(g_hWnd);
    // The hour counts modulo 12, so 0 and 12, 15 and 3, 23 and 11 give the same hands.
    EXPECT_EQ(FaceAt(0, 0, 0), FaceAt(12, 0, 0));
    EXPECT_EQ(FaceAt(15, 0, 0), FaceAt(3, 0, 0));
    EXPECT_EQ(FaceAt(23, 59, 59), FaceAt(11, 59, 59));
    auto first = FaceAt(10, 10, 10);
    port::testing::AdvanceTime(900);
    DrawClock();
    EXPECT_EQ(port::testing::WindowPixels(g_hWnd), first);  // within the same second
    EXPECT_NE(FaceAt(10, 10, 11), first);
    DeleteFaceObjects();
}

TEST_F(FaceTest, FieldsWithALeadingZeroReadAsDecimal) {
    CreateFaceObjects(g_hWnd);
    // 08 and 09 are not valid octal numbers; a reader that guesses the base from the leading zero
    // would take them as 0 and draw the wrong hands.
    auto face = FaceAt(8, 9, 7);
    POINT p[3];
    CalcHandPoints(8, 9, 7, p);
    ExpectHand(face, p[0], kWhite, "hour");
    // The minute hand stands at 54 degrees and the second hand at 42, so near the centre the
    // second hand may cover minute pixels; its colour is accepted there too.
    ExpectHand(face, p[1], kWhite, "minute", kDarkYellow);
    ExpectHand(face, p[2], kDarkYellow, "second");
    DeleteFaceObjects();
}

TEST_F(FaceTest, ANormalRunReleasesEverythingSilently) {
    // The counts are compared with those taken before creation, so anything the fixture already
    // holds does not matter.
    size_t objectsBefore = port::testing::LiveGdiObjects();
    size_t dcsBefore = port::testing::LiveDcs();
    CreateFaceObjects(g_hWnd);
    FaceAt(1, 2, 3);
    FaceAt(4, 5, 6);
    DeleteFaceObjects();
    EXPECT_TRUE(port::testing::DebugLines().empty());
    EXPECT_EQ(port::testing::LiveGdiObjects(), objectsBefore);
    EXPECT_EQ(port::testing::LiveDcs(), dcsBefore);
}

TEST_F(FaceTest, WithoutABackBufferEveryRedrawReportsAndChangesNothing) {
    port::testing::FailCallAlways("CreateCompatibleBitmap");
    CreateFaceObjects(g_hWnd);
    EXPECT_EQ(g_hDC, nullptr);
    EXPECT_EQ(g_hdcFrame, nullptr);
    auto before = port::testing::WindowPixels(g_hWnd);
    FaceAt(1, 2, 3);
    FaceAt(4, 5, 6);
    EXPECT_EQ(port::testing::WindowPixels(g_hWnd), before);
    DeleteFaceObjects();
    // Two redraws report a pair each, in drawing order, and the release then reports the two
    // contexts and the bitmap that were never made. The pens exist, so their release adds no line.
    const std::vector<std::string> expected = {
        "DebugMes: BitBlt1 failed\r\n",         "DebugMes: BitBlt3 failed\r\n",
        "DebugMes: BitBlt1 failed\r\n",         "DebugMes: BitBlt3 failed\r\n",
        "DebugMes: DeleteDC(g_hDC) failed\r\n", "DebugMes: DeleteDC(g_hdcFrame) failed\r\n",
        "DebugMes: DeleteObject(g_hBM) failed\r\n",
    };
    EXPECT_EQ(port::testing::DebugLines(), expected);
    EXPECT_EQ(port::testing::LiveGdiObjects(), 0u);  // both pens freed
}

TEST_F(FaceTest, WithoutTheFramePictureTheHandsAreStillPresented) {
    // Only the dial is lost: the back buffer still exists, so the hands are drawn and copied to
    // the window, and nothing is reported.
    port::testing::FailCall("LoadBitmapA");
    CreateFaceObjects(g_hWnd);
    EXPECT_EQ(g_hbmFrame, nullptr);
    auto face = FaceAt(9, 15, 30);
    POINT p[3];
    CalcHandPoints(9, 15, 30, p);
    ExpectHand(face, p[0], kWhite, "hour");
    ExpectHand(face, p[2], kDarkYellow, "second");
    DeleteFaceObjects();
    EXPECT_TRUE(port::testing::DebugLines().empty());
}

TEST_F(FaceTest, AFailedReleaseIsReportedAndTheReleaseGoesOn) {
    CreateFaceObjects(g_hWnd);
    FaceAt(1, 2, 3);  // leaves the second-hand pen selected
    // Fails one call only, the first DeleteDC, so g_hdcFrame is still released. GDI refuses to
    // delete a bitmap or pen that is selected into a living context, which is why this single
    // failure brings two more reports.
    port::testing::FailCall("DeleteDC");
    DeleteFaceObjects();
    // g_hDC stayed, so the back buffer and the hour pen are still selected.
    const std::vector<std::string> expected = {
        "DebugMes: DeleteDC(g_hDC) failed\r\n",
        "DebugMes: DeleteObject(g_hBM) failed\r\n",
        "DebugMes: DeleteObject(g_hpenSec) failed\r\n",
    };
    EXPECT_EQ(port::testing::DebugLines(), expected);
}

TEST_F(FaceTest, NoHandPixelLeavesTheDialInAHalfDay) {
    auto frame = support::FramePicture();
    // A dial pixel is one whose green exceeds both red and blue by more than 20: (40, 100, 60)
    // passes, (90, 100, 60) does not.
    auto isDial = [&](int x, int y) {
        uint32_t p = frame.At(x, y);
        int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return g > r + 20 && g > b + 20;
    };
    CreateFaceObjects(g_hWnd);
    port::testing::SetLocalTime(0, 0, 0);
    // 43200 seconds are twelve hours, after which the hands repeat, so this covers every reading
    // from 0:00:00 to 11:59:59.
    for (int t = 0; t < 43200; ++t) {
        DrawClock();
        auto face = port::testing::WindowPixels(g_hWnd);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                if (face[y * 50 + x] != frame.At(x, y)) {
                    // Only pixels that differ from the bare frame picture are judged, which are
                    // those a hand has changed. The test stops at the first one off the dial and
                    // names its second and place.
                    ASSERT_TRUE(isDial(x, y)) << "t=" << t << " (" << x << ", " << y << ")";
                }
        port::testing::AdvanceTime(1000);
    }
    DeleteFaceObjects();
}

}  // namespace
