// The frame picture: its DIB header, size, hour marks and colours, in the
// committed file and in the bitmap that LoadBitmapA makes of the embedded
// resource.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "common/resource.h"
#include "port/testing.h"
#include "resources/dib.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

struct Mark {
    int x0, x1, y0, y1;
    uint32_t colour;  // 0x00RRGGBB; 0 for the lighter greens of 7 o'clock
};

const Mark kMarks[] = {
    {24, 25, 6, 9, 0x00FF00},   {40, 43, 24, 25, 0x00FF00}, {24, 25, 40, 43, 0x00FF00},
    {6, 9, 24, 25, 0x00FF00},   {33, 34, 8, 9, 0x00D400},   {40, 41, 15, 16, 0x00D400},
    {40, 41, 33, 34, 0x00D400}, {33, 34, 40, 41, 0x00D400}, {15, 16, 40, 41, 0},
    {8, 9, 33, 34, 0x00D400},   {8, 9, 15, 16, 0x00D400},   {15, 16, 8, 9, 0x00D400},
};

void ExpectMarks(const std::function<uint32_t(int, int)>& pixel, const char* where) {
    for (const Mark& m : kMarks)
        for (int y = m.y0; y <= m.y1; ++y)
            for (int x = m.x0; x <= m.x1; ++x) {
                uint32_t p = pixel(x, y);
                if (m.colour != 0) {
                    EXPECT_EQ(p, m.colour) << where << " (" << x << ", " << y << ")";
                } else {
                    int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    EXPECT_TRUE(r == b && r >= 14 && r <= 33 && g >= 203 && g <= 219)
                        << where << " (" << x << ", " << y << ") " << std::hex << p;
                }
            }
}

TEST(FramePicture, FileHasTheStatedLayout) {
    auto file = ReadFile(QUORVANE_SOURCE_DIR "/res/frame.bmp");
    ASSERT_EQ(file.size(), 14u + 3664u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    std::vector<uint8_t> dib(file.begin() + 14, file.end());
    EXPECT_EQ(U32(dib, 0), 40u);     // header size
    EXPECT_EQ(U32(dib, 4), 50u);     // width
    EXPECT_EQ(U32(dib, 8), 50u);     // height, positive: bottom-up
    EXPECT_EQ(dib[12] | dib[13] << 8, 1);  // planes
    EXPECT_EQ(dib[14] | dib[15] << 8, 8);  // bits per pixel
    EXPECT_EQ(U32(dib, 16), 0u);     // BI_RGB
    EXPECT_EQ(U32(dib, 20), 2600u);  // image size
    EXPECT_EQ(U32(dib, 24), 0u);
    EXPECT_EQ(U32(dib, 28), 0u);
    EXPECT_EQ(U32(dib, 32), 256u);
    EXPECT_EQ(U32(dib, 36), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(dib[40 + i * 4 + 3], 0) << "palette entry " << i;
    for (int row = 0; row < 50; ++row) {
        EXPECT_EQ(dib[1064 + row * 52 + 50], 0);
        EXPECT_EQ(dib[1064 + row * 52 + 51], 0);
    }
    auto surface = port::res::DecodeDib(dib);
    ASSERT_TRUE(surface);
    ExpectMarks([&](int x, int y) { return surface->At(x, y); }, "file");
    // The dark band on the right and at the bottom, cut at 45 degrees.
    for (int i = 5; i < 45; ++i) {
        EXPECT_LT(surface->At(48, i) & 0xFF, 0x40) << "right band row " << i;
        EXPECT_LT(surface->At(i, 48) & 0xFF, 0x40) << "bottom band column " << i;
    }
    EXPECT_GT(surface->At(48, 0) & 0xFF, 0x80);  // the lit top edge reaches the corner
    EXPECT_GT(surface->At(0, 48) & 0xFF, 0x80);
}

bool InMark(int x, int y) {
    for (const Mark& m : kMarks)
        if (x >= m.x0 && x <= m.x1 && y >= m.y0 && y <= m.y1) return true;
    return false;
}

// The pixel's four corners against the dial, a disc of radius 20 about (25, 25).
int CornersInDisc(int x, int y) {
    int n = 0;
    for (int cy = y; cy <= y + 1; ++cy)
        for (int cx = x; cx <= x + 1; ++cx) n += (cx - 25) * (cx - 25) + (cy - 25) * (cy - 25) < 400;
    return n;
}

// The plate's greys, the lit edges, the dark band and the dial's greens stay
// within the limits the picture is drawn to.
TEST(FramePicture, ColoursStayWithinTheirLimits) {
    auto file = ReadFile(QUORVANE_SOURCE_DIR "/res/frame.bmp");
    auto surface = port::res::DecodeDib(std::vector<uint8_t>(file.begin() + 14, file.end()));
    ASSERT_TRUE(surface);
    auto r = [&](int x, int y) { return static_cast<int>(surface->At(x, y) >> 16); };
    auto g = [&](int x, int y) { return static_cast<int>((surface->At(x, y) >> 8) & 0xFF); };
    auto b = [&](int x, int y) { return static_cast<int>(surface->At(x, y) & 0xFF); };
    int lightest = 0, litDarkest = 255, otherLightest = 0;
    int sum[2] = {0, 0}, count[2] = {0, 0};
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            bool grey = r(x, y) == g(x, y) && g(x, y) == b(x, y);
            if (grey) lightest = std::max(lightest, r(x, y));
            if (CornersInDisc(x, y) > 0) continue;
            ASSERT_TRUE(grey) << "(" << x << ", " << y << ")";
            // The lit top edge (rows 1-3) and left edge (columns 1-2), up to
            // where the dark band cuts them at 45 degrees.
            bool lit = ((y >= 1 && y <= 3 && x >= 1) || (x >= 1 && x <= 2 && y >= 1)) && x + y < 50;
            if (lit) litDarkest = std::min(litDarkest, r(x, y));
            if (!lit) otherLightest = std::max(otherLightest, r(x, y));
            if (x >= 3 && x < 47 && y >= 4 && y < 47) {
                sum[y >= 25] += r(x, y);
                ++count[y >= 25];
            }
        }
    EXPECT_EQ(lightest, 228) << "the lit edges go up to RGB(228, 228, 228), grain included";
    EXPECT_LT(otherLightest, litDarkest) << "the lit edges carry the lightest greys";
    EXPECT_NEAR(sum[0] / count[0], 127, 8) << "the upper half of the plate";
    EXPECT_NEAR(sum[1] / count[1], 66, 8) << "the lower half of the plate";
    // The band: columns 47-49 and rows 47-49, black or nearly so.
    for (int i = 5; i < 45; ++i)
        for (int edge = 47; edge <= 49; ++edge) {
            EXPECT_LT(r(edge, i), 0x40) << "right band (" << edge << ", " << i << ")";
            EXPECT_LT(r(i, edge), 0x40) << "bottom band (" << i << ", " << edge << ")";
        }
    // The dial's greens, its softened rim and the hour marks aside.
    for (int y = 5; y <= 44; ++y)
        for (int x = 5; x <= 44; ++x) {
            if (CornersInDisc(x, y) < 4 || InMark(x, y)) continue;
            EXPECT_TRUE(r(x, y) == b(x, y) && r(x, y) >= 41 && r(x, y) <= 147 && g(x, y) >= 85 &&
                        g(x, y) <= 192)
                << "(" << x << ", " << y << ") " << std::hex << surface->At(x, y);
        }
}

TEST(FramePicture, LoadedBitmapEqualsTheFile) {
    auto file = ReadFile(QUORVANE_SOURCE_DIR "/res/frame.bmp");
    auto expected = port::res::DecodeDib(std::vector<uint8_t>(file.begin() + 14, file.end()));
    ASSERT_TRUE(expected);
    HBITMAP bitmap = LoadBitmapA(port::testing::Instance(), MAKEINTRESOURCEA(IDB_FRAME));
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    auto pixel = [&](int x, int y) {
        COLORREF c = GetPixel(dc, x, y);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    };
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(static_cast<uint32_t>(pixel(x, y)), expected->At(x, y));
    ExpectMarks(pixel, "loaded");
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(FramePicture, OnlyTheProgramsModuleHasIt) {
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(IDB_FRAME)), nullptr);
    EXPECT_EQ(LoadBitmapA(port::testing::Instance(), MAKEINTRESOURCEA(999)), nullptr);
}

}  // namespace
