// Pens, brushes and bitmaps: creation, stock objects and deletion.
#include "gdi/objects.h"

#include "kernel/faults.h"

namespace port::gdi {
namespace {

constexpr int kStockCount = NULL_PEN + 1;
constexpr int kMaxBitmapSide = 16384;

std::unique_ptr<Object> MakePen(COLORREF color, int style) {
    auto pen = std::make_unique<Object>(ObjectKind::Pen);
    pen->color = color & 0x00FFFFFF;
    pen->pixel = PixelFromColorRef(pen->color);
    pen->penStyle = style;
    return pen;
}

std::unique_ptr<Object> MakeBrush(COLORREF color) {
    auto brush = std::make_unique<Object>(ObjectKind::Brush);
    brush->color = color & 0x00FFFFFF;
    brush->pixel = PixelFromColorRef(brush->color);
    return brush;
}

}  // namespace

uintptr_t StockObject(int index) {
    static uintptr_t stock[kStockCount] = {};
    if (index < 0 || index >= kStockCount) return 0;
    if (stock[index] == 0) {
        static const COLORREF brushes[] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                           RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
        std::unique_ptr<Object> object;
        if (index <= BLACK_BRUSH) object = MakeBrush(brushes[index]);
        else if (index == NULL_BRUSH) object = MakeBrush(0);
        else if (index == WHITE_PEN) object = MakePen(RGB(255, 255, 255), PS_SOLID);
        else if (index == BLACK_PEN) object = MakePen(0, PS_SOLID);
        else object = MakePen(0, 5 /* PS_NULL */);
        object->stock = true;
        stock[index] = AddObject(std::move(object));
    }
    return stock[index];
}

uintptr_t DefaultBitmap() {
    static uintptr_t handle = 0;
    if (handle == 0) {
        auto bitmap = std::make_unique<Object>(ObjectKind::Bitmap);
        bitmap->stock = true;
        bitmap->surface = Surface(1, 1, true, 0);
        handle = AddObject(std::move(bitmap));
    }
    return handle;
}

}  // namespace port::gdi

using namespace port::gdi;

HGDIOBJ GetStockObject(int index) { return port::ToHandle<HGDIOBJ>(StockObject(index)); }

HPEN CreatePen(int style, int width, COLORREF color) {
    (void)width;  // every pen the program makes is one pixel wide
    if (port::ShouldFail("CreatePen")) return nullptr;
    if (style != PS_SOLID) return nullptr;
    return port::ToHandle<HPEN>(AddObject(MakePen(color, style)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    if (port::ShouldFail("CreateSolidBrush")) return nullptr;
    return port::ToHandle<HBRUSH>(AddObject(MakeBrush(color)));
}

HBITMAP CreateCompatibleBitmap(HDC dcHandle, int width, int height) {
    Dc* dc = Dcs().Find(dcHandle);
    if (dc == nullptr || port::ShouldFail("CreateCompatibleBitmap")) return nullptr;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return nullptr;
    // A window's DC has the display's format; a memory DC that of its bitmap.
    bool mono = false;
    if (dc->window == nullptr) mono = dc->bitmap->surface.mono;
    auto bitmap = std::make_unique<Object>(ObjectKind::Bitmap);
    bitmap->surface = Surface(width, height, mono, 0);
    return port::ToHandle<HBITMAP>(AddObject(std::move(bitmap)));
}

BOOL DeleteObject(HGDIOBJ handle) {
    Object* object = Objects().Find(handle);
    if (object == nullptr) return FALSE;
    if (object->stock) return TRUE;  // harmless, and the object stays
    if (object->selections > 0) return FALSE;
    Objects().Remove(handle);
    return TRUE;
}
