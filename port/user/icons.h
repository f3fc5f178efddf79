// Icons and cursors: an image with its transparency mask. Icons loaded from
// the program's resources are freed with DestroyIcon; system ones never.
#pragma once

#include <vector>

#include "gdi/surface.h"
#include <windows.h>

#include "kernel/handles.h"

namespace port::user {

struct Icon {
    gdi::Surface image;
    std::vector<bool> transparent;  // one per pixel, row by row
    bool system = false;
};

using IconTable = HandleTable<Icon, HandleKind::Icon>;
IconTable& Icons();

}  // namespace port::user
