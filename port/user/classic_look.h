// The classic 3-D look shared by menus and dialogs: its colours as surface
// pixels, filled boxes, raised edges and the dotted focus ring.
#pragma once

#include "gdi/surface.h"

namespace port::user {

// Classic 3-D colours, as surface pixels.
namespace colours {
inline constexpr uint32_t kFace = 0xD4D0C8;
inline constexpr uint32_t kHighlight = 0xFFFFFF;
inline constexpr uint32_t kLight = 0xD4D0C8;
inline constexpr uint32_t kShadow = 0x808080;
inline constexpr uint32_t kDarkShadow = 0x404040;
inline constexpr uint32_t kText = 0x000000;
inline constexpr uint32_t kFrameLine = 0x000000;
}  // namespace colours

// Drawing helpers (classic_look.cpp).
void FillBox(gdi::Surface& surface, const RECT& box, uint32_t colour);
// A one-pixel ring: top and left in one colour, bottom and right in another.
void Ring(gdi::Surface& surface, const RECT& box, uint32_t topLeft, uint32_t bottomRight);
// A raised edge of two rings; returns the box inside it.
RECT RaisedEdge(gdi::Surface& surface, const RECT& box, uint32_t outerTopLeft,
                uint32_t innerTopLeft);
// The dotted focus rectangle: every other pixel of the ring.
void FocusRing(gdi::Surface& surface, const RECT& box);
RECT Inflated(const RECT& box, int by);
}  // namespace port::user
