// Device contexts of windows: GetDC and ReleaseDC. Drawing through them
// changes the window's pixels at once; the display is shown the new picture
// when the device context is given back.
#include "display/display.h"
#include "gdi/objects.h"
#include "kernel/faults.h"
#include "user/window.h"

HDC GetDC(HWND hwnd) {
    if (port::user::FindWindowEntry(hwnd) == nullptr || port::ShouldFail("GetDC")) return nullptr;
    return port::gdi::CreateWindowDc(hwnd);
}

int ReleaseDC(HWND hwnd, HDC dc) {
    port::gdi::Dc* entry = port::gdi::Dcs().Find(dc);
    if (entry == nullptr || entry->window != hwnd) return 0;
    bool drawn = entry->drawn;
    port::gdi::DeleteWindowDc(dc);
    if (drawn) port::display::PresentWindow(hwnd);
    return 1;
}
