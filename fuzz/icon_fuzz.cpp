// Fuzzes the icon parsers: the same bytes as a group directory, from which
// an image is chosen, and as an icon image, which is decoded and stretched.
#include "resources/icon_group.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    port::res::Bytes bytes(data, size);
    if (auto entries = port::res::ParseIconGroup(bytes))
        (void)port::res::PickIconEntry(*entries, 16, 16, port::res::kDisplayDepth);
    if (auto image = port::res::DecodeIconImage(bytes)) {
        (void)image->Transparent(image->width - 1, image->height - 1);
        auto small = port::res::ScaleIconImage(*image, 16, 16);
        (void)small.colour.At(15, 15);
    }
    return 0;
}
