// Rectangle arithmetic the window code shares: what two rectangles have in
// common, what covers both, and whether a rectangle holds any pixel.
#pragma once

#include <algorithm>

#include <windows.h>

namespace port::user {

inline RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

inline RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

inline bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Whether the two share a pixel.
inline bool Overlap(const RECT& a, const RECT& b) {
    return !IsEmpty(Intersect(a, b));
}

}  // namespace port::user
