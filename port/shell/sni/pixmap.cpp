// IconPixmap from the layer's icons: the record's own image with its mask,
// and the group's larger sizes decoded from the program's resources.
#include "shell/sni/pixmap.h"

#include "resources/icon_group.h"
#include "user/icons.h"

namespace port::shell::sni {
namespace {

Pixmap ToPixmap(const user::IconPicture& picture) {
    Pixmap out{picture.width, picture.height, {}};
    out.argb.reserve(picture.argb.size() * 4);
    for (uint32_t pixel : picture.argb)
        for (int shift : {24, 16, 8, 0}) out.argb.push_back(static_cast<uint8_t>(pixel >> shift));
    return out;
}

}  // namespace

std::vector<Pixmap> IconPixmaps(const NotifyIcon& record) {
    std::vector<Pixmap> pixmaps;
    if (record.image.width <= 0 || record.image.height <= 0) return pixmaps;
    pixmaps.push_back(ToPixmap(user::PictureOf(record.image, record.transparent)));
    const user::IconSource& source = record.source;
    if (source.instance == nullptr) return pixmaps;
    for (const res::IconImage& image : res::LoadIconGroupImages(source.instance, source.Name())) {
        const Pixmap& last = pixmaps.back();
        if (image.width * image.height > last.width * last.height)
            pixmaps.push_back(ToPixmap(user::PictureOf(image)));
    }
    return pixmaps;
}

}  // namespace port::shell::sni
