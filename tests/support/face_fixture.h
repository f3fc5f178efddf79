// A clock window for face tests (see face_window.h), with the program's
// globals pointing at it.
#pragma once

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "clockface/dial.h"
#include "clockface/face.h"
#include "common/globals.h"
#include "face_window.h"
#include "port/testing.h"
#include "resources/dib.h"

namespace support {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDarkYellow = 0xC8C800;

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
