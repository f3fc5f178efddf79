// Where the clock starts for a stored place: there while any pixel of it is
// on the desktop, at the default place once none is.
#include <climits>

#include <gtest/gtest.h>

#include "shell/startup.h"

namespace {

// Runs CalcStartPosition over a table of stored top left corners, each for a 50 x 50 window on a
// given desktop. A place comes back unchanged while the window overlaps the desktop by at least
// one pixel, and is otherwise replaced by the default one. The rows sit on both sides of each
// edge, then move the desktop off the origin.
struct Case {
    const char* what;
    POINT stored;
    RECT desktop;
    POINT expected;
};

const RECT kDesk{0, 0, 1280, 800};
// The default lies 100 left of the desktop's right edge and 50 above its bottom: 1280 - 100 and
// 800 - 50. It follows the desktop, so the rows with another one expect other numbers, such as
// 1180, 1030 for a bottom of 1080.
const POINT kDefault{1180, 750};

// Right and bottom edges are exclusive: at x = -50 the window ends at 0 and shows nothing, at -49
// it still covers column 0. Near INT_MAX, adding the width of 50 in 32 bits would overflow.
const Case kCases[] = {
    {"the default place", {1180, 750}, kDesk, {1180, 750}},
    {"well inside", {300, 200}, kDesk, {300, 200}},
    {"saved on a larger screen: wholly right and below", {1820, 1030}, kDesk, kDefault},
    {"wholly left", {-50, 300}, kDesk, kDefault},
    {"wholly right", {1280, 300}, kDesk, kDefault},
    {"wholly above", {300, -50}, kDesk, kDefault},
    {"wholly below", {300, 800}, kDesk, kDefault},
    {"off the top left corner", {-60, -60}, kDesk, kDefault},
    {"off the top right corner", {1290, -50}, kDesk, kDefault},
    {"off the bottom left corner", {-50, 800}, kDesk, kDefault},
    {"off the bottom right corner", {1280, 800}, kDesk, kDefault},
    {"one pixel on at the left", {-49, 300}, kDesk, {-49, 300}},
    {"one pixel on at the right", {1279, 300}, kDesk, {1279, 300}},
    {"one pixel on at the top", {300, -49}, kDesk, {300, -49}},
    {"one pixel on at the bottom", {300, 799}, kDesk, {300, 799}},
    {"one pixel on in the bottom right corner", {1279, 799}, kDesk, {1279, 799}},
    {"one pixel on in the top left corner", {-49, -49}, kDesk, {-49, -49}},
    {"partly off, negative", {-30, 700}, kDesk, {-30, 700}},
    {"the ends of the range", {INT_MIN, INT_MIN}, kDesk, kDefault},
    {"the other ends", {INT_MAX, INT_MAX}, kDesk, kDefault},
    {"just short of the top end still cannot overflow", {INT_MAX - 10, 300}, kDesk, kDefault},
    {"a desktop left of the origin: inside", {-1500, 100}, {-1920, 0, 1280, 1080}, {-1500, 100}},
    {"a desktop left of the origin: wholly off it",
     {-2000, 100},
     {-1920, 0, 1280, 1080},
     {1180, 1030}},
    {"a desktop off the origin: above it", {150, 140}, {100, 200, 900, 800}, {800, 750}},
};

TEST(StartPlace, TableOfStoredPlaces) {
    for (const Case& c : kCases) {
        POINT p = CalcStartPosition(c.stored.x, c.stored.y, 50, 50, &c.desktop);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
    }
}

}  // namespace
