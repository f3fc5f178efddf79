// Whole-factor scaling for high-DPI screens. The program lives in its own
// pixels; a display whose screen asks for it shows each of them as a
// factor x factor square, and divides what comes in (the pointer, the
// screen's size, the window manager's placements) by the same factor. This
// file holds the choice of the factor and the arithmetic; the X11 display
// applies them at its boundary.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <windows.h>

#include "gdi/surface.h"

namespace port::display {

inline constexpr int kMaxScale = 3;
// The environment variable that sets the factor, overriding the screen's.
inline constexpr char kScaleVariable[] = "PORT_SCALE";

// The factor an environment value asks for: a whole number 1 to kMaxScale,
// blanks around it allowed; 0 (no wish) when unset, empty or anything else.
int ScaleFromVariable(const char* value);
// The factor the X resources ask for through Xft.dpi (the root window's
// RESOURCE_MANAGER text): 144 dots per inch or more gives 2, 240 or more 3;
// 1 without it or for a value that is not a number.
int ScaleFromResources(const char* resources);
// The variable's factor when it names one, else the resources'.
int ChooseScale(const char* variable, const char* resources);

// Program pixels to screen pixels, saturated to the 32-bit range.
LONG ToScreen(LONG value, int factor);
// Screen pixels to program pixels: the program pixel that holds the screen
// pixel (rounded down, also below zero).
LONG FromScreen(LONG value, int factor);
POINT FromScreen(POINT screen, int factor);
// The program pixels that a screen rectangle touches.
RECT CoveringFromScreen(const RECT& screen, int factor);

// Nearest-neighbour enlargement: `to` becomes `from` with every pixel a
// factor x factor square. `to` keeps its memory between calls.
void Enlarge(const gdi::Surface& from, int factor, gdi::Surface& to);
// Into any vector of pixels: a surface's, or a plain one.
template <class Vector>
void EnlargePixels(const uint32_t* pixels, int width, int height, int factor, Vector& out) {
    factor = std::max(factor, 1);
    if (factor == 1) {
        out.assign(pixels, pixels + static_cast<size_t>(width) * height);
        return;
    }
    int wide = width * factor;
    out.resize(static_cast<size_t>(wide) * height * factor);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = out.data() + static_cast<size_t>(y) * factor * wide;
        const uint32_t* source = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            std::fill_n(row + static_cast<size_t>(x) * factor, factor, source[x]);
        for (int copy = 1; copy < factor; ++copy)
            std::copy_n(row, wide, row + static_cast<size_t>(copy) * wide);
    }
}


}  // namespace port::display
