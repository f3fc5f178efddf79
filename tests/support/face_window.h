// A bare clock window for drawing the face outside the program: a plain
// 50 x 50 popup whose procedure does only default processing.
#pragma once

#include <windows.h>

#include "port/testing.h"

namespace support {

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

}  // namespace support
