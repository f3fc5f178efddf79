// IconPixmap from the layer's icons: the record's own image with its mask,
// and the group's larger sizes decoded from the program's resources.
#include "shell/sni/pixmap.h"

#include <algorithm>

#include "resources/icon_group.h"

namespace port::shell::sni {
namespace {

Pixmap FromImage(const gdi::Surface& image, const std::vector<bool>& transparent) {
    Pixmap out{image.width, image.height, {}};
    out.argb.reserve(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t pixel =
            i < transparent.size() && transparent[i] ? 0 : 0xFF000000u | image.pixels[i];
        for (int shift : {24, 16, 8, 0}) out.argb.push_back(static_cast<uint8_t>(pixel >> shift));
    }
    return out;
}

std::vector<bool> MaskOf(const res::IconImage& image) {
    std::vector<bool> transparent(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            transparent[static_cast<size_t>(y) * image.width + x] = image.Transparent(x, y);
    return transparent;
}

}  // namespace

std::vector<Pixmap> IconPixmaps(const NotifyIcon& record) {
    std::vector<Pixmap> pixmaps;
    if (record.image.width <= 0 || record.image.height <= 0) return pixmaps;
    pixmaps.push_back(FromImage(record.image, record.transparent));
    const user::IconSource& source = record.source;
    if (source.instance == nullptr) return pixmaps;
    auto group = res::FindResource(source.instance, RT_GROUP_ICON, source.Name());
    auto entries = group ? res::ParseIconGroup(*group) : std::nullopt;
    if (!entries) return pixmaps;
    // Each larger size once: LoadIconImage takes its deepest image.
    std::sort(entries->begin(), entries->end(),
              [](const res::IconDirEntry& a, const res::IconDirEntry& b) {
                  return a.width * a.height < b.width * b.height;
              });
    for (const res::IconDirEntry& entry : *entries) {
        const Pixmap& last = pixmaps.back();
        if (entry.width * entry.height <= last.width * last.height) continue;
        auto image = res::LoadIconImage(source.instance, source.Name(), entry.width, entry.height);
        if (image) pixmaps.push_back(FromImage(image->colour, MaskOf(*image)));
    }
    return pixmaps;
}

}  // namespace port::shell::sni
