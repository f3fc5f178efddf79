// The classic 3-D look: boxes, the rings of 3-D edges and the dotted focus
// rectangle, as menus and dialogs draw them.
#include "user/classic_look.h"

namespace port::user {

void FillBox(gdi::Surface& surface, const RECT& box, uint32_t colour) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) surface.Set(x, y, colour);
}

void Ring(gdi::Surface& surface, const RECT& box, uint32_t topLeft, uint32_t bottomRight) {
    if (box.right <= box.left || box.bottom <= box.top) return;
    for (int x = box.left; x < box.right; ++x) {
        surface.Set(x, box.top, topLeft);
        surface.Set(x, box.bottom - 1, bottomRight);
    }
    for (int y = box.top; y < box.bottom - 1; ++y) {
        surface.Set(box.left, y, topLeft);
        surface.Set(box.right - 1, y, bottomRight);
    }
    // The bottom-left corner belongs to the dark side, as the platform draws it.
    surface.Set(box.left, box.bottom - 1, bottomRight);
}

RECT Inflated(const RECT& box, int by) {
    return RECT{box.left - by, box.top - by, box.right + by, box.bottom + by};
}

RECT RaisedEdge(gdi::Surface& surface, const RECT& box, uint32_t outerTopLeft,
                uint32_t innerTopLeft) {
    Ring(surface, box, outerTopLeft, colours::kDarkShadow);
    RECT inner = Inflated(box, -1);
    Ring(surface, inner, innerTopLeft, colours::kShadow);
    return Inflated(inner, -1);
}

void FocusRing(gdi::Surface& surface, const RECT& box) {
    // Every other pixel, counted along the ring from its top-left corner.
    auto dot = [&](int x, int y) {
        if (((x - box.left) + (y - box.top)) % 2 == 0) surface.Set(x, y, colours::kText);
    };
    for (int x = box.left; x < box.right; ++x) {
        dot(x, box.top);
        dot(x, box.bottom - 1);
    }
    for (int y = box.top + 1; y < box.bottom - 1; ++y) {
        dot(box.left, y);
        dot(box.right - 1, y);
    }
}

}  // namespace port::user
