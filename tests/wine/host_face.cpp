// Compares a face that the Wine driver captured from the screen with the
// host build's picture of the same time: the program's own DrawClock over our
// layer, on a headless window. Prints "match" or every differing pixel, and
// on a difference writes both pictures as .bmp files beside OUT_PREFIX.
//
//   host_face [--or-second-before] CAPTURE OUT_PREFIX
//   host_face --lines LINES
//
// CAPTURE holds the driver's "time=HH:MM:SS" and "rowNN=" lines. With
// --or-second-before, the picture of the second before also counts as a
// match: a face captured between two ticks shows the time of the last tick.
// LINES holds the driver's "line X Y: x,y ..." lines, every line a hand can
// draw as the platform draws it; each is drawn again over our layer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "clockface/dial.h"
#include "clockface/face.h"
#include "common/globals.h"
#include "port/testing.h"
#include "support/face_window.h"

namespace {

constexpr int kFace = 50;

struct Capture {
    int hour = -1, minute = -1, second = -1;
    std::vector<uint32_t> pixels;
};

bool ReadCapture(const char* path, Capture* capture) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("time=", 0) == 0) {
            std::sscanf(line.c_str() + 5, "%d:%d:%d", &capture->hour, &capture->minute,
                        &capture->second);
        } else if (line.rfind("row", 0) == 0 && line.find('=') != std::string::npos) {
            std::istringstream row(line.substr(line.find('=') + 1));
            std::string pixel;
            while (row >> pixel)
                capture->pixels.push_back(
                    static_cast<uint32_t>(std::strtoul(pixel.c_str(), nullptr, 16)));
        }
    }
    return capture->hour >= 0 && capture->pixels.size() == static_cast<size_t>(kFace) * kFace;
}

std::vector<uint32_t> HostFace(int hour, int minute, int second) {
    port::testing::SetLocalTime(hour, minute, second);
    DrawClock();
    return port::testing::WindowPixels(g_hWnd);
}

int Differences(const std::vector<uint32_t>& wine, const std::vector<uint32_t>& host) {
    int count = 0;
    for (size_t i = 0; i < wine.size(); ++i) count += wine[i] != host[i];
    return count;
}

// The pixels a line from (25, 25) to (x, y) covers over our layer.
std::set<std::pair<int, int>> HostLine(HDC dc, int x, int y) {
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kFace, kFace);
    HDC memory = CreateCompatibleDC(dc);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(memory, bitmap);
    SelectObject(memory, pen);
    MoveToEx(memory, 25, 25, nullptr);
    LineTo(memory, x, y);
    std::set<std::pair<int, int>> pixels;
    for (int py = 0; py < kFace; ++py)
        for (int px = 0; px < kFace; ++px)
            if (GetPixel(memory, px, py) == RGB(255, 255, 255)) pixels.insert({px, py});
    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(pen);
    return pixels;
}

int CompareLines(const char* path) {
    std::ifstream in(path);
    std::string line;
    HDC dc = GetDC(g_hWnd);
    int lines = 0, differing = 0;
    while (std::getline(in, line)) {
        int x, y;
        if (std::sscanf(line.c_str(), "line %d %d:", &x, &y) != 2) continue;
        std::set<std::pair<int, int>> wine;
        std::istringstream points(line.substr(line.find(':') + 1));
        std::string point;
        while (points >> point) {
            int px, py;
            if (std::sscanf(point.c_str(), "%d,%d", &px, &py) == 2) wine.insert({px, py});
        }
        ++lines;
        if (wine == HostLine(dc, x, y)) continue;
        if (++differing <= 20)
            std::printf("line to %d,%d differs: wine %s\n", x, y,
                        line.c_str() + line.find(':') + 1);
    }
    ReleaseDC(g_hWnd, dc);
    std::printf("%d lines, %d differ\n", lines, differing);
    return lines > 0 && differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--lines") == 0) {
        g_hWnd = support::MakeFaceWindow();
        return CompareLines(argv[2]);
    }
    bool orBefore = argc > 1 && std::strcmp(argv[1], "--or-second-before") == 0;
    if (argc != 3 + orBefore) {
        std::fprintf(stderr,
                     "usage: host_face [--or-second-before] CAPTURE OUT_PREFIX | --lines LINES\n");
        return 2;
    }
    Capture capture;
    if (!ReadCapture(argv[1 + orBefore], &capture)) {
        std::fprintf(stderr, "host_face: %s holds no complete capture\n", argv[1 + orBefore]);
        return 2;
    }
    std::string prefix = argv[2 + orBefore];

    g_hInst = port::testing::Instance();
    InitSinTable();
    g_hWnd = support::MakeFaceWindow();
    CreateFaceObjects(g_hWnd);

    std::vector<uint32_t> host = HostFace(capture.hour, capture.minute, capture.second);
    if (Differences(capture.pixels, host) == 0) {
        std::printf("match %02d:%02d:%02d\n", capture.hour, capture.minute, capture.second);
        return 0;
    }
    if (orBefore) {
        int t = (capture.hour * 3600 + capture.minute * 60 + capture.second + 86399) % 86400;
        if (Differences(capture.pixels, HostFace(t / 3600, t / 60 % 60, t % 60)) == 0) {
            std::printf("match %02d:%02d:%02d (the tick before the capture)\n", t / 3600,
                        t / 60 % 60, t % 60);
            return 0;
        }
    }
    std::printf("differ %02d:%02d:%02d: %d pixels (x,y wine host)\n", capture.hour, capture.minute,
                capture.second, Differences(capture.pixels, host));
    for (int y = 0; y < kFace; ++y)
        for (int x = 0; x < kFace; ++x)
            if (capture.pixels[y * kFace + x] != host[y * kFace + x])
                std::printf("  %2d,%2d %06x %06x\n", x, y, capture.pixels[y * kFace + x],
                            host[y * kFace + x]);
    port::testing::WriteBmp(prefix + "-wine.bmp", capture.pixels, kFace, kFace);
    port::testing::WriteBmp(prefix + "-host.bmp", host, kFace, kFace);
    std::printf("pictures: %s-wine.bmp %s-host.bmp\n", prefix.c_str(), prefix.c_str());
    return 1;
}
