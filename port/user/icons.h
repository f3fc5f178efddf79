// Icons and cursors: an image with its transparency mask. Icons loaded from
// the program's resources are freed with DestroyIcon; system ones never.
#pragma once

#include <string>
#include <vector>

#include "gdi/surface.h"
#include <windows.h>

#include "kernel/handles.h"

namespace port::user {

// The icon group an icon was loaded from, so that a tray that shows larger
// pictures can take the group's other images. No instance: no group.
struct IconSource {
    HINSTANCE instance = nullptr;
    uintptr_t id = 0;   // an integer resource id, or 0 for a named group
    std::string name;   // the group's name when it has one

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

}  // namespace port::user
