// GDI objects and device contexts, and the tables that hold them. Pens,
// brushes and bitmaps live in one table (they share HGDIOBJ); device contexts
// in another. Stock objects are made on first use and never freed.
#pragma once

#include <memory>

#include "gdi/surface.h"
#include "kernel/handles.h"
#include "user/window.h"

namespace port::gdi {

enum class ObjectKind { Pen, Brush, Bitmap };

struct Object {
    explicit Object(ObjectKind k) : kind(k) {}

    ObjectKind kind;
    bool stock = false;
    COLORREF color = 0;  // pens and brushes
    uint32_t pixel = 0;  // the colour as a display pixel
    int penStyle = PS_SOLID;
    Surface surface;      // bitmaps
    int selections = 0;   // device contexts it is selected into
    uintptr_t handle = 0;  // its own handle, set by AddObject
};

// A device context holds what is selected into it by address: a selected
// object cannot be deleted, so it stays where it is while selected, and
// drawing finds it without a look-up. A memory DC always has a bitmap, and
// every DC a pen and a brush.
struct Dc {
    HWND window = nullptr;      // set for a window's device context (GetDC, BeginPaint)
    Object* bitmap = nullptr;  // memory device contexts only
    Object* pen = nullptr;
    Object* brush = nullptr;
    POINT position{0, 0};
    bool drawn = false;  // a window's pixels changed through it
};

using ObjectTable = HandleTable<Object, HandleKind::Gdi>;
using DcTable = HandleTable<Dc, HandleKind::Dc>;

// Inline, so that the look-ups of every drawing call are a few instructions.
inline constinit Lasting<ObjectTable> g_objects;
inline constinit Lasting<DcTable> g_dcs;
inline ObjectTable& Objects() { return g_objects.value; }
inline DcTable& Dcs() { return g_dcs.value; }

inline uintptr_t AddObject(std::unique_ptr<Object> object) {
    Object& added = *object;
    added.handle = Objects().Add(std::move(object));
    return added.handle;
}

inline Object* FindObject(HGDIOBJ handle, ObjectKind kind) {
    Object* object = Objects().Find(handle);
    return object != nullptr && object->kind == kind ? object : nullptr;
}
uintptr_t StockObject(int index);
uintptr_t DefaultBitmap();  // the 1 x 1 monochrome surface of a new memory DC

// Device contexts for windows (used by GetDC and BeginPaint).
HDC CreateWindowDc(HWND window);
void DeleteWindowDc(HDC handle, Dc& dc);  // `dc` is what `handle` finds

}  // namespace port::gdi

namespace port::gdi {

// The surface that drawing on `dc` changes, or null. For a window DC it is
// the window's client area, looked up each time: the window may be gone.
inline Surface* TargetSurface(Dc& dc) {
    if (dc.window == nullptr) return &dc.bitmap->surface;
    user::Window* window = user::FindWindowEntry(dc.window);
    return window != nullptr ? &window->surface : nullptr;
}

}  // namespace port::gdi
