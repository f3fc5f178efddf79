// LoadImageA for icons: the image of the program's icon group that best
// fits the size asked for, with its transparency.
#include "kernel/faults.h"
#include "resources/icon_group.h"
#include "user/icons.h"

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    (void)flags;  // colours are always the display's
    if (type != IMAGE_ICON || port::ShouldFail("LoadImageA")) return nullptr;
    auto image = port::res::LoadIconImage(instance, name, cx, cy);
    if (!image) return nullptr;
    auto icon = std::make_unique<port::user::Icon>();
    icon->image = std::move(image->colour);
    icon->transparent.resize(static_cast<size_t>(image->width) * image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            icon->transparent[static_cast<size_t>(y) * image->width + x] = image->Transparent(x, y);
    icon->source.instance = instance;
    if (IS_INTRESOURCE(name))
        icon->source.id = reinterpret_cast<uintptr_t>(name);
    else
        icon->source.name = name;
    return port::ToHandle<HANDLE>(port::user::Icons().Add(std::move(icon)));
}
