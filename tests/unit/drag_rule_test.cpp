// The move rule of dragging, alone: cursor travel, each axis clamped to the
// desktop, the lower bound first and the upper bound winning.
#include <climits>

#include <gtest/gtest.h>

#include "shell/drag.h"

namespace {

struct Case {
    const char* what;
    POINT from, to;
    RECT window, desktop;
    POINT expected;
};

const RECT kDesk{0, 0, 1280, 1024};

const Case kCases[] = {
    {"plain travel", {100, 100}, {130, 90}, {500, 500, 550, 550}, kDesk, {530, 490}},
    {"no travel", {7, 7}, {7, 7}, {500, 500, 550, 550}, kDesk, {500, 500}},
    {"touching the left edge is inside", {10, 0}, {0, 0}, {10, 500, 60, 550}, kDesk, {0, 500}},
    {"pushed past the left edge", {10, 0}, {-90, 0}, {10, 500, 60, 550}, kDesk, {0, 500}},
    {"touching the right edge is inside", {0, 0}, {10, 0}, {1220, 0, 1270, 50}, kDesk, {1230, 0}},
    {"pushed past the right edge", {0, 0}, {500, 0}, {1220, 0, 1270, 50}, kDesk, {1230, 0}},
    {"pushed past the top", {0, 0}, {0, -40}, {100, 20, 150, 70}, kDesk, {100, 0}},
    {"pushed past the bottom", {0, 0}, {0, 400}, {100, 900, 150, 950}, kDesk, {100, 974}},
    {"slides along an edge", {0, 0}, {-50, 30}, {0, 100, 50, 150}, kDesk, {0, 130}},
    {"desktop narrower: right wins", {0, 0}, {0, 0}, {0, 0, 50, 50}, {0, 0, 30, 20}, {-20, -30}},
    {"desktop off the origin", {0, 0}, {-500, -500}, {200, 200, 250, 250}, {-100, -50, 300, 250}, {-100, -50}},
    {"huge travel does not overflow", {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {0, 0, 50, 50}, kDesk, {1230, 974}},
    {"a window far off the screen comes back", {0, 0}, {1, 1}, {INT_MAX - 50, INT_MIN, INT_MAX, INT_MIN + 50}, kDesk, {1230, 0}},
};

TEST(DragRule, TableOfMoves) {
    for (const Case& c : kCases) {
        POINT p = CalcDragPosition(c.from, c.to, &c.window, &c.desktop);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
    }
}

}  // namespace
