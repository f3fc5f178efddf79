// The dial geometry, bit for bit: table entries, the index rule, and the hand
// end points at the times and angles that show its rounding and truncation.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "clockface/dial.h"
#include "common/globals.h"

namespace {

class DialTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitSinTable(); }
};

// Floats compared by value, written with nine significant digits.
struct EntryCase {
    int index;
    float value;
};

TEST_F(DialTest, TableEntriesAreThoseOfTheShortPeriod) {
    const EntryCase cases[] = {
        {0, 0.0f},           {256, 1.0f},         {768, -1.0f},          {512, 3.58979313e-9f},
        {128, 0.707106769f}, {384, 0.707106769f}, {255, 0.999981165f},   {257, 0.999981165f},
        {1, 0.00613588467f}, {511, 0.00613588840f}, {513, -0.00613588095f}, {1023, -0.00613589166f},
    };
    for (const auto& c : cases) EXPECT_EQ(g_sinTable[c.index], c.value) << "entry " << c.index;
}

TEST_F(DialTest, TableStepHasTheStatedBitPattern) {
    double step = 2 * 3.14159265 / 1024;
    uint64_t bits;
    std::memcpy(&bits, &step, sizeof bits);
    EXPECT_EQ(bits, 0x3F7921FB53C8D4F1ull);
    float scale = 2.8444445f;
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, sizeof scaleBits);
    EXPECT_EQ(scaleBits, 0x40360B61u);
}

TEST_F(DialTest, SinAndCosAtTheQuarterTurns) {
    struct Case {
        float degrees, sine, cosine;
    } cases[] = {
        {0, 0.0f, 1.0f},
        {90, 1.0f, 3.58979313e-9f},
        {180, 3.58979313e-9f, -1.0f},
        {270, -1.0f, 0.0f},
        {360, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SinDeg(c.degrees), c.sine) << c.degrees;
        EXPECT_EQ(CosDeg(c.degrees), c.cosine) << c.degrees;
    }
}

TEST_F(DialTest, AnAngleSelectsItsEntryByTheLowerEdge) {
    struct Case {
        float degrees;
        int sineEntry, cosineEntry;
    } cases[] = {
        {0.3515625f, 1, 257}, {0.35f, 0, 256},      {22.5f, 64, 320},  {359.5f, 1022, 254},
        {-0.3f, 0, 256},      {-0.3515625f, 1023, 255}, {-1.0f, 1022, 254}, {450.0f, 256, 512},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SinDeg(c.degrees), g_sinTable[c.sineEntry]) << c.degrees;
        EXPECT_EQ(CosDeg(c.degrees), g_sinTable[c.cosineEntry]) << c.degrees;
    }
}

TEST_F(DialTest, AnglesThatCannotBeIndexedReadEntryZero) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float degrees : {std::nanf(""), inf, -inf, 1e30f, -1e30f, 3.3e18f}) {
        EXPECT_EQ(SinDeg(degrees), g_sinTable[0]) << degrees;
        EXPECT_EQ(CosDeg(degrees), g_sinTable[256]) << degrees;
    }
}

struct Point {
    int x, y;
};

void ExpectPoint(POINT actual, Point expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
}

TEST_F(DialTest, LongHandsAtTheFiveMinuteMarks) {
    const Point ends[12] = {{25, 6},  {34, 8},  {41, 15}, {44, 24}, {41, 34}, {34, 41},
                            {25, 44}, {15, 41}, {8, 34},  {6, 25},  {8, 15},  {15, 8}};
    for (int mark = 0; mark < 12; ++mark) {
        POINT points[3];
        CalcHandPoints(0, mark * 5, mark * 5, points);
        ExpectPoint(points[1], ends[mark], "minute " + std::to_string(mark * 5));
        ExpectPoint(points[2], ends[mark], "second " + std::to_string(mark * 5));
        ExpectPoint(HandEndPoint(mark * 30.0f, 19.0f), ends[mark], "angle " + std::to_string(mark * 30));
    }
}

TEST_F(DialTest, HourHandAtEveryWholeHour) {
    const Point ends[12] = {{25, 13}, {30, 14}, {35, 18}, {37, 24}, {35, 30}, {31, 35},
                            {25, 37}, {19, 35}, {14, 31}, {13, 25}, {14, 19}, {18, 14}};
    for (int hour = 0; hour < 12; ++hour) {
        POINT points[3];
        CalcHandPoints(hour, 0, 0, points);
        ExpectPoint(points[0], ends[hour], "hour " + std::to_string(hour));
    }
}

TEST_F(DialTest, WholeTimesAndLowerEdgeAngles) {
    struct Case {
        int h, m, s;
        Point hour, minute, second;
    } cases[] = {
        {0, 0, 0, {25, 13}, {25, 6}, {25, 6}},
        {3, 0, 0, {37, 24}, {25, 6}, {25, 6}},
        {6, 30, 45, {21, 36}, {25, 44}, {6, 25}},
        {9, 15, 30, {13, 23}, {44, 24}, {25, 44}},
        {11, 59, 59, {24, 13}, {22, 6}, {22, 6}},
        // Hour hand on an entry's lower edge.
        {1, 30, 0, {33, 16}, {25, 44}, {25, 6}},
        {2, 15, 0, {36, 20}, {44, 24}, {25, 6}},
        {3, 45, 0, {36, 29}, {6, 25}, {25, 6}},
        // Half a degree a minute, across the hour too.
        {3, 59, 0, {35, 30}, {22, 6}, {25, 6}},
        {4, 0, 0, {35, 30}, {25, 6}, {25, 6}},
        {0, 59, 0, {30, 14}, {22, 6}, {25, 6}},
        {1, 0, 0, {30, 14}, {25, 6}, {25, 6}},
    };
    for (const auto& c : cases) {
        POINT points[3];
        CalcHandPoints(c.h, c.m, c.s, points);
        std::string when = std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s);
        ExpectPoint(points[0], c.hour, when + " hour");
        ExpectPoint(points[1], c.minute, when + " minute");
        ExpectPoint(points[2], c.second, when + " second");
    }
}

}  // namespace
