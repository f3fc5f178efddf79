// Windows a window manager made larger than the program asked (sway holds
// a floating window to a minimum size of its own whatever its size hints
// say): the part beyond the program's picture is painted in the window
// class's background, where the server would otherwise show whatever was
// there before.
#include "display/x11/x11.h"
#include "gdi/objects.h"
#include "user/window.h"

namespace port::display::x11 {
namespace {

// The class's background brush as a pixel (0x00RRGGBB); black without one.
uint32_t BackgroundOf(HWND hwnd) {
    user::Window* window = user::FindWindowEntry(hwnd);
    if (window == nullptr || window->windowClass == nullptr) return 0;
    gdi::Object* brush =
        gdi::FindObject(window->windowClass->wc.hbrBackground, gdi::ObjectKind::Brush);
    if (brush == nullptr) return 0;
    COLORREF c = brush->color;
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

void PaintBeyond(HWND hwnd, ::Window xid, GC gc, int width, int height, unsigned xWidth,
                 unsigned xHeight, std::vector<uint32_t>& fill) {
    int wide = static_cast<int>(xWidth), tall = static_cast<int>(xHeight);
    if (wide <= width && tall <= height) return;
    uint32_t pixel = BackgroundOf(hwnd);
    // Right of the picture, its height; then below it, the whole width.
    struct Part {
        int x, y, w, h;
    } parts[] = {{width, 0, wide - width, std::min(height, tall)},
                 {0, height, wide, tall - height}};
    for (const Part& p : parts) {
        if (p.w <= 0 || p.h <= 0) continue;
        fill.assign(static_cast<size_t>(p.w) * p.h, pixel);
        PutPixels(xid, gc, TheVisual(), TheDepth(), fill.data(), p.w, p.h, p.x, p.y);
    }
}

}  // namespace port::display::x11
