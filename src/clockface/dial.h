// Dial geometry: the sine table and the end points of the three hands.
// Angles are degrees clockwise from 12 o'clock; the centre is (25, 25).
#ifndef QUORVANE_DIAL_H
#define QUORVANE_DIAL_H

#include <windows.h>

// Fills g_sinTable once at start-up, before the first redraw.
void InitSinTable(void);

// The table's sine and cosine of an angle in degrees: no interpolation, an
// angle selects its entry by the lower edge. Angles that are not finite, or
// too large to index, read entry 0.
float SinDeg(float degrees);
float CosDeg(float degrees);

// The end point of a hand of `length` pixels at `degrees`.
POINT HandEndPoint(float degrees, float length);

// Fills points[0..2] with the hour, minute and second hands' end points.
// hour is 0-11, minute and second 0-59.
void CalcHandPoints(int hour, int minute, int second, POINT points[3]);

#endif
