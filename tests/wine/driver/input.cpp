// Real input through SendInput: the platform routes it to whatever window is
// under the cursor, holds the capture or has the focus, as for a user's hand.
#include "driver.h"

namespace driver {

namespace {

void Send(INPUT& input) {
    SendInput(1, &input, sizeof(INPUT));
    // Let the platform take the event in before the next one comes.
    Sleep(30);
}

// Absolute mouse coordinates run from 0 to 65535 across the screen; aim at
// the middle of the pixel so that the mapping back cannot fall short of it.
LONG Normalise(int pixel, int extent) {
    return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + 32768) / extent);
}

}  // namespace

void MouseTo(int x, int y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = Normalise(x, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = Normalise(y, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(input);
}

void MouseButton(int button, bool down) {
    static const DWORD kFlags[2][2] = {{MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN},
                                       {MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_RIGHTDOWN}};
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = kFlags[button != 0][down];
    Send(input);
}

void Key(WORD vk, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    if (vk == VK_APPS) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    Send(input);
}

}  // namespace driver
