// Dial geometry. The table and the angles are single precision; every product,
// sum and difference is formed in double precision, and conversions to
// integers truncate toward zero. The end points depend on it: at 90 degrees
// the cosine entry is 3.59e-9, and only a double difference puts the minute
// hand's end one pixel above the centre line, where it belongs.
#include "dial.h"

#include <math.h>

#include "../common/globals.h"

// 2 x 3.14159265 / 1024: a period a little shorter than 2 pi, by design.
static const double kTableStep = 2 * 3.14159265 / 1024;
// The single-precision value nearest to 1024 / 360.
static const float kIndexScale = 2.8444445f;
static const int kTableMask = 1023;
static const int kQuarterPeriod = 256;
static const float kCentre = 25.0f;
static const float kHourHandLength = 12.0f;
static const float kMinuteHandLength = 19.0f;
static const float kSecondHandLength = 19.0f;

void InitSinTable(void)
{
    for (int i = 0; i < 1024; i++) {
        g_sinTable[i] = (float)sin(i * kTableStep);
    }
}

// Degrees to the (unmasked) table position n. The product of two floats is
// exact in double precision.
static long long TableStepsOf(float degrees)
{
    double product = (double)degrees * (double)kIndexScale;
    // NaN fails both comparisons; the infinities and huge angles fall outside.
    if (!(product > -9.0e18 && product < 9.0e18)) {
        return 0;
    }
    return (long long)product;
}

float SinDeg(float degrees)
{
    return g_sinTable[TableStepsOf(degrees) & kTableMask];
}

float CosDeg(float degrees)
{
    return g_sinTable[(TableStepsOf(degrees) + kQuarterPeriod) & kTableMask];
}

POINT HandEndPoint(float degrees, float length)
{
    float u = SinDeg(degrees);
    float v = CosDeg(degrees);
    double x = (double)kCentre + (double)u * (double)length;
    double y = (double)kCentre - (double)v * (double)length;
    POINT pt;
    pt.x = (LONG)x;
    pt.y = (LONG)y;
    return pt;
}

void CalcHandPoints(int hour, int minute, int second, POINT points[3])
{
    // Whole multiples of half a degree, held exactly in single precision.
    float fHour = (float)(hour * 30) + (float)minute * 0.5f;
    float fMinute = (float)(minute * 6);
    float fSecond = (float)(second * 6);
    points[0] = HandEndPoint(fHour, kHourHandLength);
    points[1] = HandEndPoint(fMinute, kMinuteHandLength);
    points[2] = HandEndPoint(fSecond, kSecondHandLength);
}
