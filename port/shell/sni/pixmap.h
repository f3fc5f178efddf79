// The pictures of an item's IconPixmap: the icon the program gave, then the
// larger images of the icon group it was loaded from, smallest first, so
// that a tray of any size picks a sharp one.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/notify_icon.h"

namespace port::shell::sni {

// One picture as the protocol carries it: ARGB32 in network byte order,
// that is the bytes A, R, G, B of each pixel, row by row from the top.
// A transparent pixel is all zero; the others are opaque.
struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> argb;
};

// Nothing for a record without an image.
std::vector<Pixmap> IconPixmaps(const NotifyIcon& record);

}  // namespace port::shell::sni
