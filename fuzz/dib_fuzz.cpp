// Fuzzes DIB decoding: as a bitmap, and with the row count that an icon's
// colour half asks for.
#include "resources/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    port::res::Bytes dib(data, size);
    if (auto surface = port::res::DecodeDib(dib)) (void)surface->At(0, 0);
    auto height = port::res::ReadU32(dib, 8);
    if (!height) return 0;
    int32_t half = static_cast<int32_t>(*height) / 2;
    if (auto header = port::res::ParseDibHeader(dib, half))
        (void)port::res::DibPixel(dib, *header, header->width - 1, half - 1, half);
    return 0;
}
