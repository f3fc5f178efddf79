// Device contexts of the layer: a window's DC given back is kept for the next
// GetDC, which must then be as new (its own handle, the stock pen, the
// origin), while the given-back handle finds nothing any more; selections
// hold their objects, and a bitmap is held by one memory DC at a time.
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

}  // namespace
