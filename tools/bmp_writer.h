// Writing palette pictures as .bmp and .ico files for the resource generators.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tools {

struct Rgb {
    uint8_t r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The standard 16-colour palette, in the order 4-bit pictures store it.
inline const std::vector<Rgb> kStandard16 = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

inline void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A 40-byte BITMAPINFOHEADER.
inline void PutInfoHeader(std::vector<uint8_t>& out, int width, int height, int bits,
                          uint32_t imageSize, uint32_t colours) {
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, static_cast<uint32_t>(bits));
    PutU32(out, 0);  // BI_RGB
    PutU32(out, imageSize);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, colours);
    PutU32(out, colours);
}

// A colour table of `entries` quads (blue, green, red, 0), unused ones black.
inline void PutPalette(std::vector<uint8_t>& out, const std::vector<Rgb>& palette, size_t entries) {
    for (size_t i = 0; i < entries; ++i) {
        Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
}

// Bytes per stored row of `width` pixels at `bits` per pixel, padded to 4.
inline size_t RowStride(int width, int bits) {
    return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}

// Rows of palette indices (or mask bits), bottom row first, packed with the
// leftmost pixel in the high bits of each byte.
inline void PutRows(std::vector<uint8_t>& out, const std::vector<uint8_t>& indices, int width,
                    int height, int bits) {
    size_t stride = RowStride(width, bits);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < width; ++x) {
            size_t bit = static_cast<size_t>(x) * bits;
            uint8_t v = indices[static_cast<size_t>(y) * width + x];
            row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

// Palette indices for `pixels`. With an empty `palette` the colours are
// collected in order of first use, at most `limit` of them; otherwise every
// pixel must be one of the palette's colours. False when that fails.
inline bool IndexPixels(const std::vector<Rgb>& pixels, std::vector<Rgb>& palette, size_t limit,
                        std::vector<uint8_t>& indices) {
    std::map<Rgb, uint8_t> index;
    for (size_t i = 0; i < palette.size(); ++i) index.emplace(palette[i], static_cast<uint8_t>(i));
    bool collect = palette.empty();
    indices.clear();
    for (const Rgb& p : pixels) {
        auto found = index.find(p);
        if (found == index.end()) {
            if (!collect || palette.size() == limit) return false;
            found = index.emplace(p, static_cast<uint8_t>(palette.size())).first;
            palette.push_back(p);
        }
        indices.push_back(found->second);
    }
    return true;
}

// An 8-bit DIB with a 256-entry table (unused entries black), bottom-up.
// Fails when the picture has more than 256 colours.
inline bool MakeDib8(const std::vector<Rgb>& pixels, int width, int height,
                     std::vector<uint8_t>& dib) {
    std::vector<Rgb> palette;
    std::vector<uint8_t> indices;
    if (!IndexPixels(pixels, palette, 256, indices)) return false;
    dib.clear();
    PutInfoHeader(dib, width, height, 8, static_cast<uint32_t>(RowStride(width, 8) * height), 256);
    PutPalette(dib, palette, 256);
    PutRows(dib, indices, width, height, 8);
    return true;
}

// The image of an icon: a DIB of twice the height holding the colour bitmap
// (`bits` per pixel over `palette`, or collected colours when it is empty)
// and then the 1-bit mask, set where `transparent` says. Transparent pixels
// are stored black so that the screen shows through them unchanged.
inline bool MakeIconDib(std::vector<Rgb> pixels, const std::vector<bool>& transparent, int width,
                        int height, int bits, std::vector<Rgb> palette, std::vector<uint8_t>& dib) {
    for (size_t i = 0; i < pixels.size(); ++i)
        if (transparent[i]) pixels[i] = {0, 0, 0};
    std::vector<uint8_t> indices;
    if (!IndexPixels(pixels, palette, size_t{1} << bits, indices)) return false;
    std::vector<uint8_t> mask(transparent.begin(), transparent.end());
    size_t colourBytes = RowStride(width, bits) * height, maskBytes = RowStride(width, 1) * height;
    dib.clear();
    PutInfoHeader(dib, width, height * 2, bits, static_cast<uint32_t>(colourBytes + maskBytes), 0);
    PutPalette(dib, palette, size_t{1} << bits);
    PutRows(dib, indices, width, height, bits);
    PutRows(dib, mask, width, height, 1);
    return true;
}

struct IconFileImage {
    int width, height, bits;
    std::vector<uint8_t> dib;
};

// An .ico file: the directory, then each image's DIB.
inline std::vector<uint8_t> MakeIcoFile(const std::vector<IconFileImage>& images) {
    std::vector<uint8_t> file;
    PutU16(file, 0);  // reserved
    PutU16(file, 1);  // icons, not cursors
    PutU16(file, static_cast<uint32_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const IconFileImage& image : images) {
        file.push_back(static_cast<uint8_t>(image.width));
        file.push_back(static_cast<uint8_t>(image.height));
        file.push_back(image.bits >= 8 ? 0
                                       : static_cast<uint8_t>(1u << image.bits));  // 0: 256 or more
        file.push_back(0);
        PutU16(file, 1);  // planes
        PutU16(file, static_cast<uint32_t>(image.bits));
        PutU32(file, static_cast<uint32_t>(image.dib.size()));
        PutU32(file, offset);
        offset += static_cast<uint32_t>(image.dib.size());
    }
    for (const IconFileImage& image : images)
        file.insert(file.end(), image.dib.begin(), image.dib.end());
    return file;
}

inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A .bmp file: the 14-byte file header, then the DIB.
inline bool WriteBmpFile(const std::string& path, const std::vector<uint8_t>& dib,
                         uint32_t paletteBytes) {
    std::vector<uint8_t> file{'B', 'M'};
    PutU32(file, static_cast<uint32_t>(14 + dib.size()));
    PutU32(file, 0);
    PutU32(file, 14 + 40 + paletteBytes);
    file.insert(file.end(), dib.begin(), dib.end());
    return WriteFileBytes(path, file);
}

}  // namespace tools
