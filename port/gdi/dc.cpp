// Device contexts: memory DCs, window DCs and object selection.
#include <vector>

#include "gdi/objects.h"
#include "kernel/faults.h"

namespace port::gdi {
namespace {

// Window DCs come and go on every redraw: given back ones are kept for the
// next GetDC, so that a redraw allocates nothing.
std::vector<std::unique_ptr<Dc>>& SpareWindowDcs() {
    static std::vector<std::unique_ptr<Dc>> spare;
    return spare;
}
constexpr size_t kMaxSpareWindowDcs = 4;

// A new DC's pen and brush, looked up once: stock objects are never freed.
// Stock objects keep no count of their selections (they cannot be deleted,
// nor are they bitmaps that one DC at a time may hold), so selecting them
// in and out costs nothing.
struct DcDefaults {
    uintptr_t pen = StockObject(BLACK_PEN);
    uintptr_t brush = StockObject(WHITE_BRUSH);
};
const DcDefaults& Defaults() {
    static const DcDefaults defaults;
    return defaults;
}

void Release(uintptr_t handle) {
    if (Object* object = Objects().Find(handle); object != nullptr && !object->stock)
        object->selections--;
}

}  // namespace

HDC CreateWindowDc(HWND window) {
    auto& spare = SpareWindowDcs();
    std::unique_ptr<Dc> dc;
    if (!spare.empty()) {
        dc = std::move(spare.back());
        spare.pop_back();
        *dc = Dc{};
    } else {
        dc = std::make_unique<Dc>();
    }
    dc->window = window;
    dc->pen = Defaults().pen;
    dc->brush = Defaults().brush;
    return port::ToHandle<HDC>(Dcs().Add(std::move(dc)));
}

bool DeleteWindowDc(HDC handle) {
    Dc* dc = Dcs().Find(handle);
    if (dc == nullptr || dc->window == nullptr) return false;
    if (dc->pen != Defaults().pen) Release(dc->pen);
    if (dc->brush != Defaults().brush) Release(dc->brush);
    std::unique_ptr<Dc> gone = Dcs().Take(reinterpret_cast<uintptr_t>(handle));
    auto& spare = SpareWindowDcs();
    if (spare.size() < kMaxSpareWindowDcs) spare.push_back(std::move(gone));
    return true;
}

}  // namespace port::gdi

using namespace port::gdi;

HDC CreateCompatibleDC(HDC other) {
    if (other != nullptr && Dcs().Find(other) == nullptr) return nullptr;
    if (port::ShouldFail("CreateCompatibleDC")) return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->bitmap = DefaultBitmap();
    dc->bitmapSurface = &Objects().Find(dc->bitmap)->surface;
    dc->pen = Defaults().pen;
    dc->brush = Defaults().brush;
    return port::ToHandle<HDC>(Dcs().Add(std::move(dc)));
}

BOOL DeleteDC(HDC handle) {
    Dc* dc = Dcs().Find(handle);
    if (dc == nullptr || dc->window != nullptr) return FALSE;
    if (port::ShouldFail("DeleteDC")) return FALSE;
    for (uintptr_t selected : {dc->bitmap, dc->pen, dc->brush}) Release(selected);
    Dcs().Remove(handle);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ objectHandle) {
    Dc* dc = Dcs().Find(dcHandle);
    Object* object = Objects().Find(objectHandle);
    if (dc == nullptr || object == nullptr) return nullptr;
    uintptr_t* slot = nullptr;
    switch (object->kind) {
        case ObjectKind::Pen: slot = &dc->pen; break;
        case ObjectKind::Brush: slot = &dc->brush; break;
        case ObjectKind::Bitmap:
            if (dc->window != nullptr) return nullptr;  // only memory DCs draw on bitmaps
            slot = &dc->bitmap;
            break;
    }
    uintptr_t value = reinterpret_cast<uintptr_t>(objectHandle);
    uintptr_t previous = *slot;
    if (previous == value) return port::ToHandle<HGDIOBJ>(previous);
    // A bitmap can be the surface of one device context at a time.
    if (object->kind == ObjectKind::Bitmap && !object->stock && object->selections > 0)
        return nullptr;
    Release(previous);
    if (!object->stock) object->selections++;
    *slot = value;
    if (object->kind == ObjectKind::Bitmap) dc->bitmapSurface = &object->surface;
    return port::ToHandle<HGDIOBJ>(previous);
}
