// Icons and cursors: an image with its transparency mask. Icons loaded from
// the program's resources are freed with DestroyIcon; system ones never.
#pragma once

#include <string>
#include <vector>

#include "gdi/surface.h"
#include <windows.h>

#include "kernel/handles.h"

namespace port::res {
struct IconImage;
}

namespace port::user {

// The icon group an icon was loaded from, so that a tray that shows larger
// pictures can take the group's other images. No instance: no group.
struct IconSource {
    HINSTANCE instance = nullptr;
    uintptr_t id = 0;  // an integer resource id, or 0 for a named group
    std::string name;  // the group's name when it has one

    LPCSTR Name() const { return id != 0 ? MAKEINTRESOURCEA(id) : name.c_str(); }
};

struct Icon {
    gdi::Surface image;
    std::vector<bool> transparent;  // one per pixel, row by row
    bool system = false;
    IconSource source;
};

using IconTable = HandleTable<Icon, HandleKind::Icon>;
IconTable& Icons();

// One picture of an icon: 0xAARRGGBB, row by row from the top; a
// transparent pixel is 0, the others are opaque.
struct IconPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// An icon's colour image and mask as a picture.
IconPicture PictureOf(const gdi::Surface& colour, const std::vector<bool>& transparent);
IconPicture PictureOf(const res::IconImage& image);

struct Window;
// What a top-level window shows as its own icon, one picture a size,
// smallest first (window_icon.cpp). Empty when it has none.
std::vector<IconPicture> WindowIconPictures(const Window& window);

}  // namespace port::user
