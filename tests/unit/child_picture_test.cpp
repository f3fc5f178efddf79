// What the screen shows of a window with child windows of the program's own
// class: each shown child's drawing over its parent at its place, clipped to
// the parent, and nothing of a hidden one. The headless display shows a
// window's pixels as the test API reads them, so those are the screen's;
// a window DC of the parent reads the same picture back.
#include <gtest/gtest.h>

#include "support/filling_window.h"

namespace {

using namespace support;

class ChildPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        parent_ = MakeFillingWindow(WS_POPUP, nullptr, 0, 0, 40, 30);
        // Partly beyond the parent's right edge.
        child_ = MakeFillingWindow(WS_CHILD | WS_VISIBLE, parent_, 30, 10, 20, 10);
        ShowWindow(parent_, SW_SHOWNOACTIVATE);
        UpdateWindow(parent_);
    }
    void TearDown() override { DestroyWindow(parent_); }

    HWND parent_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(ChildPicture, TheScreenShowsAShownChildOverItsParentAndNotAHiddenOne) {
    ASSERT_NE(child_, nullptr);
    std::vector<uint32_t> shown = port::testing::WindowPixels(parent_);
    ASSERT_EQ(shown.size(), 40u * 30u);
    auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * 40 + x]; };
    EXPECT_EQ(at(29, 10), kFilledParentPixel);
    EXPECT_EQ(at(30, 10), kFilledChildPixel);
    EXPECT_EQ(at(39, 19), kFilledChildPixel);
    EXPECT_EQ(at(39, 20), kFilledParentPixel);
    EXPECT_EQ(port::testing::WindowPixel(parent_, 35, 15), kFilledChildPixel);
    // A screen that enlarges the window shows the child too.
    std::vector<uint32_t> scaled = port::testing::ScaledWindowPixels(parent_, 2);
    ASSERT_EQ(scaled.size(), 80u * 60u);
    EXPECT_EQ(scaled[static_cast<size_t>(2 * 15) * 80 + 2 * 35], kFilledChildPixel);

    ShowWindow(child_, SW_HIDE);
    UpdateWindow(parent_);
    EXPECT_EQ(port::testing::WindowPixel(parent_, 35, 15), kFilledParentPixel);
}

TEST_F(ChildPicture, TheParentsDcReadsWhatTheScreenShows) {
    HDC dc = GetDC(parent_);
    EXPECT_EQ(GetPixel(dc, 35, 15), kFilledChild);
    EXPECT_EQ(GetPixel(dc, 5, 5), kFilledParent);
    // A copy of the parent's client area holds the child's drawing.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 30);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_TRUE(BitBlt(memory, 0, 0, 40, 30, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(memory, 35, 15), kFilledChild);
    EXPECT_EQ(GetPixel(memory, 5, 5), kFilledParent);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(parent_, dc);
}

}  // namespace
