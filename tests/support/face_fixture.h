// A clock window for face tests: a plain 50 x 50 popup whose procedure does
// only default processing, with the program's globals pointing at it.
#pragma once

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "clockface/dial.h"
#include "clockface/face.h"
#include "common/globals.h"
#include "port/testing.h"
#include "resources/dib.h"

namespace support {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDarkYellow = 0xC8C800;

inline LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

inline HWND MakeFaceWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = port::testing::Instance();
    wc.lpszClassName = "FaceTestClass";
    RegisterClassA(&wc);
    return CreateWindowExA(WS_EX_TOOLWINDOW, "FaceTestClass", nullptr, WS_POPUP, 0, 0, 50, 50,
                           nullptr, nullptr, port::testing::Instance(), nullptr);
}

// The committed frame picture, decoded.
inline port::gdi::Surface FramePicture() {
    std::ifstream in(QUORVANE_SOURCE_DIR "/res/frame.bmp", std::ios::binary);
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return port::res::DecodeDib(std::vector<uint8_t>(file.begin() + 14, file.end())).value();
}

class FaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_hInst = port::testing::Instance();
        InitSinTable();
        g_hWnd = MakeFaceWindow();
        ASSERT_NE(g_hWnd, nullptr);
        port::testing::ClearDebugLines();
    }
    void TearDown() override {
        port::testing::ClearFailures();
        DestroyWindow(g_hWnd);
    }

    std::vector<uint32_t> FaceAt(int h, int m, int s) {
        port::testing::SetLocalTime(h, m, s);
        DrawClock();
        return port::testing::WindowPixels(g_hWnd);
    }
    uint32_t Pixel(int x, int y) { return port::testing::WindowPixel(g_hWnd, x, y); }
};

}  // namespace support
