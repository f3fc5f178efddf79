// Windows of a class of the test's own that fill their client area in
// WM_PAINT: a top-level window grey, a child window red. For what the
// screen shows of a window and its children.
#pragma once

#include <windows.h>

#include "port/testing.h"

namespace support {

inline constexpr COLORREF kFilledParent = RGB(128, 128, 128);
inline constexpr COLORREF kFilledChild = RGB(255, 0, 0);
inline constexpr uint32_t kFilledParentPixel = 0x808080;
inline constexpr uint32_t kFilledChildPixel = 0xFF0000;

inline LRESULT CALLBACK FillingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    bool child = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    HBRUSH brush = CreateSolidBrush(child ? kFilledChild : kFilledParent);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

// A window of that class; a child when `parent` is given.
inline HWND MakeFillingWindow(DWORD style, HWND parent, int x, int y, int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FillingProc;
    wc.hInstance = port::testing::Instance();
    wc.lpszClassName = "FillingTestClass";
    RegisterClassA(&wc);
    return CreateWindowExA(parent == nullptr ? WS_EX_TOOLWINDOW : 0, "FillingTestClass", nullptr,
                           style, x, y, width, height, parent, nullptr, port::testing::Instance(),
                           nullptr);
}

}  // namespace support
