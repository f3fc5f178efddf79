// Device contexts: memory DCs, window DCs and object selection.
#include "gdi/objects.h"
#include "kernel/faults.h"

namespace port::gdi {
namespace {

// Window DCs come and go on every redraw: a given-back one stays in its slot
// of the table, retired, and the next GetDC hands it out again under a new
// handle, so that a redraw allocates, frees and moves nothing.
constexpr int kMaxSpareWindowDcs = 4;
struct SpareWindowDcs {
    long slots[kMaxSpareWindowDcs] = {};
    int count = 0;
};
constinit SpareWindowDcs g_spare;

// A new DC's pen and brush, looked up once: stock objects are never freed.
// Stock objects keep no count of their selections (they cannot be deleted,
// nor are they bitmaps that one DC at a time may hold), so selecting them
// in and out costs nothing.
struct DcDefaults {
    Object* pen = Objects().Find(StockObject(BLACK_PEN));
    Object* brush = Objects().Find(StockObject(WHITE_BRUSH));
};
const DcDefaults& Defaults() {
    static const DcDefaults defaults;
    return defaults;
}

void Release(Object* object) {
    if (!object->stock) object->selections--;
}

}  // namespace

HDC CreateWindowDc(HWND window) {
    const DcDefaults& defaults = Defaults();
    Dc* dc = nullptr;
    uintptr_t handle = 0;
    if (g_spare.count > 0) {
        long slot = g_spare.slots[--g_spare.count];
        dc = &Dcs().Retired(slot);
        handle = Dcs().Reissue(slot);
    } else {
        auto made = std::make_unique<Dc>();
        dc = made.get();
        handle = Dcs().Add(std::move(made));
    }
    *dc = Dc{};
    dc->window = window;
    dc->pen = defaults.pen;
    dc->brush = defaults.brush;
    return port::ToHandle<HDC>(handle);
}

void DeleteWindowDc(HDC handle, Dc& dc) {
    Release(dc.pen);
    Release(dc.brush);
    auto value = reinterpret_cast<uintptr_t>(handle);
    if (g_spare.count < kMaxSpareWindowDcs) g_spare.slots[g_spare.count++] = Dcs().Retire(value);
    else Dcs().Remove(value);
}

}  // namespace port::gdi

using namespace port::gdi;

HDC CreateCompatibleDC(HDC other) {
    if (other != nullptr && Dcs().Find(other) == nullptr) return nullptr;
    if (port::ShouldFail("CreateCompatibleDC")) return nullptr;
    auto dc = std::make_unique<Dc>();
    dc->bitmap = Objects().Find(DefaultBitmap());
    dc->pen = Defaults().pen;
    dc->brush = Defaults().brush;
    return port::ToHandle<HDC>(Dcs().Add(std::move(dc)));
}

BOOL DeleteDC(HDC handle) {
    Dc* dc = Dcs().Find(handle);
    if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    if (dc == nullptr || dc->window != nullptr) return FALSE;
    if (port::ShouldFail("DeleteDC")) return FALSE;
    for (Object* selected : {dc->bitmap, dc->pen, dc->brush}) Release(selected);
    Dcs().Remove(handle);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ objectHandle) {
    Dc* dc = Dcs().Find(dcHandle);
    Object* object = Objects().Find(objectHandle);
    if (dc == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    if (dc == nullptr || object == nullptr) return nullptr;
    Object** slot = &dc->pen;
    if (object->kind == ObjectKind::Brush) {
        slot = &dc->brush;
    } else if (object->kind == ObjectKind::Bitmap) {
        if (dc->window != nullptr) return nullptr;  // only memory DCs draw on bitmaps
        slot = &dc->bitmap;
    }
    Object* previous = *slot;
    if (previous == object) return objectHandle;
    // A bitmap can be the surface of one device context at a time.
    if (object->kind == ObjectKind::Bitmap && !object->stock && object->selections > 0)
        return nullptr;
    Release(previous);
    if (!object->stock) object->selections++;
    *slot = object;
    return port::ToHandle<HGDIOBJ>(previous->handle);
}
