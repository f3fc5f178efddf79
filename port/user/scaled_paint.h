// The picture of a top-level window for a screen that shows each of the
// program's pixels as a factor x factor square. Who asks owns the picture.
#pragma once

#include <functional>

#include <windows.h>

#include "gdi/surface.h"

namespace port::user {

// Fills `out` with the client area of `hwnd` enlarged `factor` times. The
// layer's own popup menu and dialogs are painted again with their texts
// drawn by the font stack at the enlarged size, so that they stay sharp;
// any other window's pixels are enlarged as they are (nearest neighbour).
// False for a window that does not exist.
bool ScaledPicture(HWND hwnd, int factor, gdi::Surface& out);

// The picture `paint` makes, enlarged `factor` times into `out`, the texts it
// draws held back and drawn again at the enlarged size, so that they are sharp.
void EnlargeWithSharpTexts(int factor, const std::function<gdi::Surface()>& paint, gdi::Surface& out);

}  // namespace port::user
