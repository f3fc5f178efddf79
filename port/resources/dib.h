// Device-independent bitmaps: the layout of bitmap resources, of .bmp files
// after their 14-byte file header, and of the images of icons.
#pragma once

#include <optional>

#include "gdi/surface.h"
#include "resources/res_file.h"

namespace port::res {

struct DibHeader {
    int32_t width = 0;
    int32_t height = 0;  // as stored: positive bottom-up, negative top-down
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t paletteEntries = 0;
    size_t headerSize = 0;
    size_t paletteOffset = 0;
    size_t bitsOffset = 0;  // where the pixel rows start
    size_t stride = 0;      // bytes per stored row, padded to 4
};

// Validates a BITMAPINFOHEADER (or a larger one) with uncompressed 1-, 4-,
// 8-, 24- or 32-bit pixels, its palette and `rows` rows of pixels (the image
// height unless the caller says otherwise, as icons do). Nothing when any
// part lies outside the input or a field is out of range.
std::optional<DibHeader> ParseDibHeader(Bytes dib, std::optional<int32_t> rows = std::nullopt);

// The colour of pixel (x, y) of a validated DIB, y counted from the top of
// the `rows`-high image, as 0x00RRGGBB.
uint32_t DibPixel(Bytes dib, const DibHeader& header, int x, int y, int rows);

// A whole DIB as a 32-bit display surface, top row first.
std::optional<gdi::Surface> DecodeDib(Bytes dib);

constexpr int32_t kMaxDibSide = 16384;

}  // namespace port::res
