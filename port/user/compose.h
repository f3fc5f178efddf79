// The picture a window shows on the screen: its own pixels with those of
// its shown child windows over them (compose.cpp).
#pragma once

#include <cstdint>

#include <windows.h>

#include "gdi/surface.h"

namespace port::user {

// A child window was drawn on through a device context of its own: from now
// on what it holds shows over its parent, and over the siblings drawn before
// it. Nothing for a top-level window.
void MarkChildDrawn(HWND hwnd);

// The client area of `hwnd` as the screen shows it: the window's own surface
// when none of its shown descendants has drawn (no copy), else `scratch`,
// composed. Null for no such window. What is returned is read at once: it
// may be the window's own surface, which the next drawing changes.
const gdi::Surface* ShownPicture(HWND hwnd, gdi::Surface& scratch);

// Draws what the drawn descendants of `hwnd` show onto `enlarged`, its
// client area enlarged `factor` times (the layer's menus and dialogs are
// painted again at that size), each pixel as a square. Nothing when
// `enlarged` is not of that size.
void OverlayChildren(HWND hwnd, int factor, gdi::Surface& enlarged);

// One pixel of that picture, without composing the rest; false outside the
// client area or for no such window.
bool ShownPixel(HWND hwnd, int x, int y, uint32_t& pixel);

}  // namespace port::user
