// Decoding device-independent bitmaps, with every offset checked.
#include "resources/dib.h"

namespace port::res {

std::optional<DibHeader> ParseDibHeader(Bytes dib, std::optional<int32_t> rowsWanted) {
    auto size = ReadU32(dib, 0);
    // From here on the first 40 bytes are known to be there, which is why the reads below
    // dereference their results unchecked.
    if (!size || *size < 40 || *size > dib.size()) return std::nullopt;
    DibHeader h;
    h.headerSize = *size;
    h.width = static_cast<int32_t>(*ReadU32(dib, 4));
    h.height = static_cast<int32_t>(*ReadU32(dib, 8));
    auto planes = *ReadU16(dib, 12);
    h.bitCount = *ReadU16(dib, 14);
    h.compression = *ReadU32(dib, 16);
    uint32_t used = *ReadU32(dib, 32);
    if (planes != 1 || h.compression != 0 /* BI_RGB */) return std::nullopt;
    // The lower bound on a negative height also keeps the negation further down from overflowing,
    // since INT32_MIN never gets that far.
    if (h.width <= 0 || h.width > kMaxDibSide || h.height == 0 || h.height < -kMaxDibSide ||
        h.height > kMaxDibSide)
        return std::nullopt;
    // A used count of 0 means a full palette for the indexed depths: 16 entries at 4 bits. At 24
    // and 32 bits it means no table at all.
    switch (h.bitCount) {
        case 1: case 4: case 8:
            if (used > (1u << h.bitCount)) return std::nullopt;
            h.paletteEntries = used != 0 ? used : (1u << h.bitCount);
            break;
        case 24: case 32:
            if (used > 256) return std::nullopt;
            h.paletteEntries = used;  // an optional table, not used for these depths
            break;
        default:
            return std::nullopt;
    }
    // Icons pass their own row count because their stored height covers the colour rows and the
    // mask together.
    int32_t rows = rowsWanted.value_or(h.height < 0 ? -h.height : h.height);
    if (rows <= 0 || rows > 2 * kMaxDibSide) return std::nullopt;
    h.paletteOffset = h.headerSize;
    h.bitsOffset = h.paletteOffset + static_cast<size_t>(h.paletteEntries) * 4;
    // Rows are rounded up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) /
    // 32 = 8 words, so 32 bytes.
    h.stride = ((static_cast<size_t>(h.width) * h.bitCount + 31) / 32) * 4;
    size_t needed = h.bitsOffset + h.stride * static_cast<size_t>(rows);
    // DibPixel reads without bounds checks and relies on this test, so its `rows` must not exceed
    // the count validated here, and x and y must lie inside the image.
    if (needed > dib.size()) return std::nullopt;
    return h;
}

uint32_t DibPixel(Bytes dib, const DibHeader& h, int x, int y, int rows) {
    int stored = h.height < 0 ? y : rows - 1 - y;  // bottom-up rows are stored last row first
    const uint8_t* row = dib.data() + h.bitsOffset + h.stride * static_cast<size_t>(stored);
    auto fromPalette = [&](uint32_t index) -> uint32_t {
        // A pixel may hold an index past a shortened palette; it comes out black, where a lookup
        // would read pixel data as a colour.
        if (index >= h.paletteEntries) return 0;
        const uint8_t* entry = dib.data() + h.paletteOffset + static_cast<size_t>(index) * 4;  // blue, green, red, 0
        return (static_cast<uint32_t>(entry[2]) << 16) | (entry[1] << 8) | entry[0];
    };
    switch (h.bitCount) {
        // The leftmost pixel sits in the highest bit: x = 10 takes byte 1 and shifts it right by
        // 5.
        case 1: return fromPalette((row[x / 8] >> (7 - x % 8)) & 1);
        case 4: return fromPalette((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF);
        case 8: return fromPalette(row[x]);
        case 24: {
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 3;
            return (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
        }
        default: {
            // The fourth byte of a 32-bit pixel is ignored, so any alpha stored there is lost.
            const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
            return (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
        }
    }
}

std::optional<gdi::Surface> DecodeDib(Bytes dib) {
    auto header = ParseDibHeader(dib);
    if (!header) return std::nullopt;
    int rows = header->height < 0 ? -header->height : header->height;
    gdi::Surface surface(header->width, rows, false);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < header->width; ++x)
            surface.pixels[static_cast<size_t>(y) * header->width + x] = DibPixel(dib, *header, x, y, rows);
    return surface;
}

}  // namespace port::res
