// Device contexts of the layer: a window's DC given back is kept for the next
// GetDC, which must then be as new (its own handle, the stock pen, the
// origin), while the given-back handle finds nothing any more; selections
// hold their objects, and a bitmap is held by one memory DC at a time. A
// whole-surface copy shares the pixels until either side is drawn on.
#include <vector>

#include <gtest/gtest.h>

#include "support/face_window.h"

namespace {

class DeviceContext : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = support::MakeFaceWindow();
        pen_ = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        baseline_ = port::testing::LiveDcs();
    }
    void TearDown() override {
        if (pen_ != nullptr) DeleteObject(pen_);
        DestroyWindow(window_);
    }

    HWND window_ = nullptr;
    HPEN pen_ = nullptr;
    size_t baseline_ = 0;
};

TEST_F(DeviceContext, AGivenBackWindowDcIsGoneAndTheNextOneIsNew) {
    HDC first = GetDC(window_);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(port::testing::LiveDcs(), baseline_ + 1);
    SelectObject(first, pen_);
    MoveToEx(first, 7, 9, nullptr);
    EXPECT_EQ(ReleaseDC(window_, first), 1);
    EXPECT_EQ(port::testing::LiveDcs(), baseline_);
    // The old handle finds nothing.
    EXPECT_EQ(ReleaseDC(window_, first), 0);
    EXPECT_FALSE(MoveToEx(first, 1, 1, nullptr));
    EXPECT_FALSE(LineTo(first, 2, 2));
    EXPECT_EQ(SelectObject(first, pen_), nullptr);
    // The pen is no longer held, so it can go.
    EXPECT_TRUE(DeleteObject(pen_));
    pen_ = nullptr;
    HPEN other = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    ASSERT_NE(other, nullptr);

    HDC second = GetDC(window_);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    POINT position{-1, -1};
    EXPECT_TRUE(MoveToEx(second, 0, 0, &position));
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(position.y, 0);
    EXPECT_EQ(SelectObject(second, other), GetStockObject(BLACK_PEN));
    EXPECT_EQ(ReleaseDC(window_, second), 1);
    EXPECT_TRUE(DeleteObject(other));
}

TEST_F(DeviceContext, ManyWindowDcsAtOnceAreEachTheirOwn) {
    std::vector<HDC> held;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 7; ++i) {
            HDC dc = GetDC(window_);
            ASSERT_NE(dc, nullptr);
            for (HDC other : held) EXPECT_NE(dc, other);
            held.push_back(dc);
        }
        EXPECT_EQ(port::testing::LiveDcs(), baseline_ + held.size());
        // Each draws on the window: one pixel apiece, in its own place.
        for (size_t i = 0; i < held.size(); ++i) {
            SelectObject(held[i], GetStockObject(WHITE_PEN));
            MoveToEx(held[i], static_cast<int>(i), round, nullptr);
            LineTo(held[i], static_cast<int>(i) + 1, round);
        }
        std::vector<uint32_t> pixels = port::testing::WindowPixels(window_);
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(pixels[static_cast<size_t>(round) * 50 + i], 0x00FFFFFFu) << round << " " << i;
        for (HDC dc : held) EXPECT_EQ(ReleaseDC(window_, dc), 1);
        EXPECT_EQ(port::testing::LiveDcs(), baseline_);
        held.clear();
    }
}

TEST_F(DeviceContext, AMemoryDcIsNotGivenBackByReleaseDc) {
    HDC screen = GetDC(window_);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(window_, screen);
    ASSERT_NE(SelectObject(memory, bitmap), nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
    EXPECT_EQ(ReleaseDC(window_, memory), 0);
    EXPECT_TRUE(MoveToEx(memory, 0, 0, nullptr));
    // A selected bitmap is held: not deleted, nor selected into a second DC.
    HDC second = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(port::testing::LiveDcs(), baseline_);
}

// A copy of a whole surface onto another of its size shares the pixels
// until either is drawn on: drawing on one side afterwards, by any means,
// never shows on the other, and the copy outlives its source.
TEST_F(DeviceContext, AWholeCopyKeepsItsPictureWhateverIsDrawnOnEitherSideAfterIt) {
    HDC screen = GetDC(window_);
    HDC back = CreateCompatibleDC(screen);
    HDC other = CreateCompatibleDC(screen);
    HBITMAP backBitmap = CreateCompatibleBitmap(screen, 50, 50);
    HBITMAP otherBitmap = CreateCompatibleBitmap(screen, 50, 50);
    ReleaseDC(window_, screen);
    SelectObject(back, backBitmap);
    SelectObject(other, otherBitmap);
    SelectObject(back, GetStockObject(WHITE_PEN));
    MoveToEx(back, 0, 0, nullptr);
    LineTo(back, 10, 0);  // the picture: row 0, columns 0 to 9

    auto copyWhole = [](HDC to, HDC from) { return BitBlt(to, 0, 0, 50, 50, from, 0, 0, SRCCOPY); };
    auto shown = [&](int x, int y) { return port::testing::WindowPixel(window_, x, y); };
    HDC window = GetDC(window_);
    ASSERT_TRUE(copyWhole(window, back));
    ASSERT_TRUE(copyWhole(other, back));
    ReleaseDC(window_, window);
    EXPECT_EQ(shown(5, 0), 0x00FFFFFFu);
    EXPECT_EQ(GetPixel(other, 5, 0), RGB(255, 255, 255));

    // Drawn on the source after the copies: by a line, by a part copy.
    MoveToEx(back, 0, 1, nullptr);
    LineTo(back, 10, 1);
    ASSERT_TRUE(BitBlt(back, 20, 20, 5, 5, other, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(back, 20, 20), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(back, 5, 1), RGB(255, 255, 255));
    for (POINT drawn : {POINT{5, 1}, POINT{20, 20}}) {
        EXPECT_EQ(shown(drawn.x, drawn.y), 0u) << drawn.x;
        EXPECT_EQ(GetPixel(other, drawn.x, drawn.y), RGB(0, 0, 0)) << drawn.x;
    }

    // Drawn on a copy: the source and the other copy keep theirs.
    window = GetDC(window_);
    RECT band{0, 0, 50, 1};
    FillRect(window, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window_, window);
    EXPECT_EQ(shown(5, 0), 0u);
    EXPECT_EQ(GetPixel(back, 5, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(other, 5, 0), RGB(255, 255, 255));

    // The source's bitmap deleted: the copy still holds the picture.
    ASSERT_TRUE(copyWhole(other, back));
    EXPECT_TRUE(DeleteDC(back));
    EXPECT_TRUE(DeleteObject(backBitmap));
    EXPECT_EQ(GetPixel(other, 5, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(other, 20, 20), RGB(255, 255, 255));
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteObject(otherBitmap));
}

}  // namespace
