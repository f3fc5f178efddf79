// The face as the screen shows it: the clock window's 50 x 50 pixels copied
// from the screen, with the local time read just before and just after; a
// capture that straddles a change of second is taken again.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "driver.h"

namespace driver {

namespace {

const int kFace = 50;

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

}  // namespace

HBITMAP CreatePictureDib(HDC dc, int width, int height, void** bits) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, NULL, 0);
}

bool CopyFromScreen(int left, int top, int width, int height, std::vector<DWORD>* pixels) {
    void* bits = nullptr;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP dib = CreatePictureDib(screen, width, height, &bits);
    HGDIOBJ old = SelectObject(memory, dib);
    BOOL ok = dib != NULL && BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
    GdiFlush();
    if (ok) {
        const DWORD* in = static_cast<const DWORD*>(bits);
        pixels->assign(in, in + static_cast<size_t>(width) * height);
        for (DWORD& pixel : *pixels) pixel &= 0x00FFFFFF;
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    return ok != FALSE;
}

int CaptureFace(bool redraw) {
    HWND clock = FindClock();
    if (clock == NULL) return 1;
    RECT rc;
    GetWindowRect(clock, &rc);
    std::vector<DWORD> pixels;
    for (int attempt = 0; attempt < 10; ++attempt) {
        SYSTEMTIME before, after;
        GetLocalTime(&before);
        // A timer message with any id redraws the face; sent, it is drawn
        // before SendMessage returns, with a time no earlier than `before`.
        // The platform hands a window's drawing to the X server a little
        // later, so the screen is read only after a pause.
        if (redraw) {
            SendMessageA(clock, WM_TIMER, 0, 0);
            Sleep(150);
        }
        bool ok = CopyFromScreen(rc.left, rc.top, kFace, kFace, &pixels);
        GetLocalTime(&after);
        if (!ok) return 1;
        if (!SameSecond(before, after)) continue;
        Print("time", "%02u:%02u:%02u", before.wHour, before.wMinute, before.wSecond);
        for (int y = 0; y < kFace; ++y) {
            std::printf("row%02d=", y);
            for (int x = 0; x < kFace; ++x)
                std::printf("%06lx%s", pixels[y * kFace + x], x < kFace - 1 ? " " : "\n");
        }
        std::fflush(stdout);
        return 0;
    }
    return 1;
}

// The whole screen as a 24-bit .bmp file, to look at when a check fails.
int Screenshot(const char* path) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<DWORD> pixels;
    if (!CopyFromScreen(0, 0, width, height, &pixels)) return 1;
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 1;
    int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride) * height;
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;  // bottom row first
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&info, sizeof(info), 1, out);
    std::vector<unsigned char> row(stride, 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            DWORD pixel = pixels[static_cast<size_t>(y) * width + x];
            row[x * 3] = static_cast<unsigned char>(pixel);
            row[x * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(pixel >> 16);
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

// The platform's own line rule, as the face uses it: every 1-pixel line from
// (25, 25) to an end point in the square the hands reach, drawn with a solid
// pen into a memory bitmap made like the face's back buffer. One line per
// end point: "line X Y:" and the pixels covered, row by row.
int PrintLines() {
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kFace, kFace);
    ReleaseDC(NULL, screen);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(memory, bitmap);
    SelectObject(memory, pen);
    for (int y = 6; y <= 44; ++y) {
        for (int x = 6; x <= 44; ++x) {
            PatBlt(memory, 0, 0, kFace, kFace, BLACKNESS);
            MoveToEx(memory, 25, 25, NULL);
            LineTo(memory, x, y);
            std::printf("line %d %d:", x, y);
            for (int py = 0; py < kFace; ++py)
                for (int px = 0; px < kFace; ++px)
                    if (GetPixel(memory, px, py) != 0) std::printf(" %d,%d", px, py);
            std::printf("\n");
        }
    }
    std::fflush(stdout);
    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(pen);
    return 0;
}

}  // namespace driver
