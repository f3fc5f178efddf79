// LineTo's pixels, held against lines drawn by a real Win32 GDI (Wine, see
// tests/wine): each row below is a line as that platform drew it, listed
// from its start; the end point is left out. All but the fifth to seventh
// are lines whose halfway steps a plain Bresenham walk settles the other way.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "support/face_window.h"

namespace {

struct LineCase {
    POINT from;
    POINT to;
    const char* pixels;
};

const LineCase kLines[] = {
    {{25, 25},
     {8, 7},
     "25,25 24,24 23,23 22,22 21,21 20,20 19,19 18,18 17,17 16,16 16,15 15,14 14,13 13,12 12,11 "
     "11,10 10,9 9,8"},
    {{25, 25},
     {7, 8},
     "25,25 24,24 23,23 22,22 21,21 20,20 19,19 18,18 17,17 16,16 15,16 14,15 13,14 12,13 11,12 "
     "10,11 9,10 8,9"},
    {{25, 25},
     {8, 43},
     "25,25 24,26 23,27 22,28 21,29 20,30 19,31 18,32 17,33 16,34 16,35 15,36 14,37 13,38 12,39 "
     "11,40 10,41 9,42"},
    {{25, 25},
     {43, 8},
     "25,25 26,24 27,23 28,22 29,21 30,20 31,19 32,18 33,17 34,16 35,16 36,15 37,14 38,13 39,12 "
     "40,11 41,10 42,9"},
    {{25, 25},
     {30, 44},
     "25,25 25,26 26,27 26,28 26,29 26,30 27,31 27,32 27,33 27,34 28,35 28,36 28,37 28,38 29,39 "
     "29,40 29,41 29,42 30,43"},
    {{25, 25},
     {44, 30},
     "25,25 26,25 27,26 28,26 29,26 30,26 31,27 32,27 33,27 34,27 35,28 36,28 37,28 38,28 39,29 "
     "40,29 41,29 42,29 43,30"},
    {{25, 25},
     {21, 6},
     "25,25 25,24 25,23 24,22 24,21 24,20 24,19 24,18 23,17 23,16 23,15 23,14 22,13 22,12 22,11 "
     "22,10 22,9 21,8 21,7"},
    {{37, 151},
     {9, 126},
     "37,151 36,150 35,149 34,148 33,147 32,147 31,146 30,145 29,144 28,143 27,142 26,141 25,140 "
     "24,139 23,138 22,138 21,137 20,136 19,135 18,134 17,133 16,132 15,131 14,130 13,130 12,129 "
     "11,128 10,127"},
    {{37, 151},
     {63, 126},
     "37,151 38,150 39,149 40,148 41,147 42,146 43,145 44,144 45,143 46,142 47,141 48,140 49,139 "
     "50,138 51,138 52,137 53,136 54,135 55,134 56,133 57,132 58,131 59,130 60,129 61,128 62,127"},
};

using Pixels = std::set<std::pair<int, int>>;

Pixels Parse(const char* text) {
    Pixels pixels;
    std::istringstream in(text);
    int x, y;
    char comma;
    while (in >> x >> comma >> y) pixels.insert({x, y});
    return pixels;
}

// A 200 x 200 memory surface in the display's format with a white pen.
class LineRule : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = support::MakeFaceWindow();
        HDC windowDc = GetDC(window_);
        dc_ = CreateCompatibleDC(windowDc);
        bitmap_ = CreateCompatibleBitmap(windowDc, 200, 200);
        ReleaseDC(window_, windowDc);
        pen_ = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        SelectObject(dc_, bitmap_);
        SelectObject(dc_, pen_);
    }
    void TearDown() override {
        DeleteDC(dc_);
        DeleteObject(bitmap_);
        DeleteObject(pen_);
        DestroyWindow(window_);
    }
    Pixels Draw(POINT from, POINT to) {
        RECT all = {0, 0, 200, 200};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        MoveToEx(dc_, from.x, from.y, nullptr);
        LineTo(dc_, to.x, to.y);
        Pixels drawn;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (GetPixel(dc_, x, y) == RGB(255, 255, 255)) drawn.insert({x, y});
        return drawn;
    }

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HPEN pen_ = nullptr;
};

TEST_F(LineRule, MatchesThePlatformsLines) {
    for (const LineCase& line : kLines)
        EXPECT_EQ(Draw(line.from, line.to), Parse(line.pixels))
            << "line from " << line.from.x << "," << line.from.y << " to " << line.to.x << ","
            << line.to.y;
}

// The rule itself, for every line from a few starts to every end within 20
// pixels of them on the surface: one pixel per step along the major axis,
// and on the minor one the exact value rounded to nearest, halves going up
// or left. Only the line's box (and a pixel round it) is looked at.
Pixels RulePixels(POINT from, POINT to) {
    long long dx = to.x - from.x, dy = to.y - from.y;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    long long length = std::llabs(xMajor ? dx : dy), minor = xMajor ? dy : dx;
    long long step = (xMajor ? dx : dy) > 0 ? 1 : -1;
    Pixels pixels;
    for (long long i = 0; i < length; ++i) {
        long long offset = minor >= 0 ? (2 * i * minor + length - 1) / (2 * length)
                                      : -((2 * i * -minor + length) / (2 * length));
        long long major = i * step;
        pixels.insert(xMajor ? std::pair<int, int>(from.x + major, from.y + offset)
                             : std::pair<int, int>(from.x + offset, from.y + major));
    }
    return pixels;
}

TEST_F(LineRule, EveryShortLineOnTheSurfaceFollowsTheRule) {
    const POINT starts[] = {{25, 25}, {0, 0}, {199, 0}, {0, 199}, {199, 199}, {100, 7}};
    for (POINT from : starts) {
        for (int ey = from.y - 20; ey <= from.y + 20; ++ey) {
            for (int ex = from.x - 20; ex <= from.x + 20; ++ex) {
                if (ex < 0 || ey < 0 || ex >= 200 || ey >= 200) continue;
                RECT box = {std::max(0, std::min<int>(from.x, ex) - 1), std::max(0, std::min<int>(from.y, ey) - 1),
                            std::min(200, std::max<int>(from.x, ex) + 2), std::min(200, std::max<int>(from.y, ey) + 2)};
                FillRect(dc_, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                MoveToEx(dc_, from.x, from.y, nullptr);
                LineTo(dc_, ex, ey);
                Pixels drawn;
                for (int y = box.top; y < box.bottom; ++y)
                    for (int x = box.left; x < box.right; ++x)
                        if (GetPixel(dc_, x, y) == RGB(255, 255, 255)) drawn.insert({x, y});
                ASSERT_EQ(drawn, RulePixels(from, POINT{ex, ey}))
                    << "line from " << from.x << "," << from.y << " to " << ex << "," << ey;
            }
        }
    }
}

// Lines of 256 steps and more, whose divisors the walk works out rather
// than looks up, on a surface big enough to hold them.
TEST_F(LineRule, LongLinesOnTheSurfaceFollowTheRuleToo) {
    constexpr int kSide = 700;
    HDC dc = CreateCompatibleDC(dc_);
    HBITMAP bitmap = CreateCompatibleBitmap(dc_, kSide, kSide);
    ASSERT_NE(SelectObject(dc, bitmap), nullptr);
    SelectObject(dc, pen_);
    const POINT lines[][2] = {{{0, 0}, {699, 350}},   {{699, 699}, {0, 443}}, {{3, 690}, {512, 1}},
                              {{350, 0}, {351, 699}}, {{10, 10}, {266, 11}},  {{600, 20}, {20, 600}}};
    for (const auto& line : lines) {
        RECT all = {0, 0, kSide, kSide};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        MoveToEx(dc, line[0].x, line[0].y, nullptr);
        LineTo(dc, line[1].x, line[1].y);
        Pixels drawn;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (GetPixel(dc, x, y) == RGB(255, 255, 255)) drawn.insert({x, y});
        EXPECT_EQ(drawn, RulePixels(line[0], line[1]))
            << "line from " << line[0].x << "," << line[0].y << " to " << line[1].x << "," << line[1].y;
    }
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// End points far off the surface: only the part on it is drawn, with the
// same rule (a slope of exactly 1/2 here, so every other step is a half).
TEST_F(LineRule, FarEndPointsAreClipped) {
    Pixels expected;
    for (int x = 0; x < 200; ++x) expected.insert({x, x / 2});
    EXPECT_EQ(Draw({0, 0}, {2000000000, 1000000000}), expected);
    expected.clear();
    for (int x = 0; x < 200; ++x) expected.insert({x, 25});
    EXPECT_EQ(Draw({-2000000000, 25}, {2000000000, 25}), expected);
}

}  // namespace
