// Writing 8-bit palette pictures as .bmp files for the resource generators.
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
    bool operator<(const Rgb& o) const {
        return std::tie(r, g, b) < std::tie(o.r, o.g, o.b);
    }
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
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

// An 8-bit DIB with a 256-entry table (unused entries black), bottom-up.
// Fails when the picture has more than 256 colours.
inline bool MakeDib8(const std::vector<Rgb>& pixels, int width, int height,
                     std::vector<uint8_t>& dib) {
    std::vector<Rgb> palette;
    std::map<Rgb, uint8_t> index;
    for (const Rgb& p : pixels) {
        if (index.count(p)) continue;
        if (palette.size() == 256) return false;
        index[p] = static_cast<uint8_t>(palette.size());
        palette.push_back(p);
    }
    int stride = (width + 3) & ~3;
    dib.clear();
    PutInfoHeader(dib, width, height, 8, static_cast<uint32_t>(stride * height), 256);
    for (size_t i = 0; i < 256; ++i) {
        Rgb c = i < palette.size() ? palette[i] : Rgb{0, 0, 0};
        dib.insert(dib.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) dib.push_back(index[pixels[static_cast<size_t>(y) * width + x]]);
        for (int x = width; x < stride; ++x) dib.push_back(0);
    }
    return true;
}

// A .bmp file: the 14-byte file header, then the DIB.
inline bool WriteBmpFile(const std::string& path, const std::vector<uint8_t>& dib,
                         uint32_t paletteBytes) {
    std::vector<uint8_t> file{'B', 'M'};
    PutU32(file, static_cast<uint32_t>(14 + dib.size()));
    PutU32(file, 0);
    PutU32(file, 14 + 40 + paletteBytes);
    file.insert(file.end(), dib.begin(), dib.end());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace tools
