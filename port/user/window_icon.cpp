// The icon a window shows to the desktop (a window manager's switcher, a
// task list): its class icon with every size of the group it came from. For a
// class registered without one, the module's first icon group, the picture
// a shell shows for the program and for its windows that have none.
#include <algorithm>

#include "resources/icon_group.h"
#include "user/icons.h"
#include "user/window.h"

namespace port::user {
namespace {

// Each size once: the first picture of a size stays.
void Add(std::vector<IconPicture>& pictures, IconPicture picture) {
    if (picture.width <= 0 || picture.height <= 0) return;
    for (const IconPicture& p : pictures)
        if (p.width == picture.width && p.height == picture.height) return;
    pictures.push_back(std::move(picture));
}

void AddGroup(std::vector<IconPicture>& pictures, HINSTANCE instance, LPCSTR group) {
    for (const res::IconImage& image : res::LoadIconGroupImages(instance, group))
        Add(pictures, PictureOf(image));
}

}  // namespace

IconPicture PictureOf(const gdi::Surface& colour, const std::vector<bool>& transparent) {
    IconPicture picture{colour.width, colour.height, {}};
    picture.argb.reserve(colour.pixels.size());
    for (size_t i = 0; i < colour.pixels.size(); ++i) {
        bool clear = i < transparent.size() && transparent[i];
        picture.argb.push_back(clear ? 0 : 0xFF000000u | (colour.pixels[i] & 0xFFFFFFu));
    }
    return picture;
}

IconPicture PictureOf(const res::IconImage& image) {
    std::vector<bool> transparent(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            transparent[static_cast<size_t>(y) * image.width + x] = image.Transparent(x, y);
    return PictureOf(image.colour, transparent);
}

std::vector<IconPicture> WindowIconPictures(const Window& window) {
    std::vector<IconPicture> pictures;
    if (window.windowClass != nullptr) {
        if (const Icon* icon = Icons().Find(window.windowClass->wc.hIcon)) {
            Add(pictures, PictureOf(icon->image, icon->transparent));
            if (icon->source.instance != nullptr)
                AddGroup(pictures, icon->source.instance, icon->source.Name());
        }
    }
    if (pictures.empty()) {
        if (auto group = res::FirstIconGroup(window.instance))
            AddGroup(pictures, window.instance, group->Get());
    }
    std::sort(pictures.begin(), pictures.end(), [](const IconPicture& a, const IconPicture& b) {
        return a.width * a.height < b.width * b.height;
    });
    return pictures;
}

}  // namespace port::user
