// Painting: device contexts of windows, the update region (kept as one
// rectangle), BeginPaint / EndPaint and background erasing. Drawing through a
// window's DC changes its pixels at once; the display is shown the new
// picture, a child's within its top-level window's, when the DC is given back.
#include <algorithm>
#include <vector>

#include "display/display.h"
#include "gdi/objects.h"
#include "kernel/faults.h"
#include "user/compose.h"
#include "user/rects.h"
#include "user/window.h"

using namespace port::user;

HDC GetDC(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->desktop || port::ShouldFail("GetDC")) return nullptr;
    return port::gdi::CreateWindowDc(hwnd);
}

int ReleaseDC(HWND hwnd, HDC dc) {
    port::gdi::Dc* entry = port::gdi::Dcs().Find(dc);
    // Only a window's own DC is given back; a memory DC is DeleteDC's.
    if (entry == nullptr || entry->window == nullptr || entry->window != hwnd) return 0;
    bool drawn = entry->drawn;
    port::gdi::DeleteWindowDc(dc, *entry);
    if (drawn) {
        MarkChildDrawn(hwnd);
        port::display::PresentWindow(hwnd);
    }
    return 1;
}

// Whether the window is on the screen: itself and every parent shown.
static bool Showing(const Window* window) {
    for (int depth = 0; window != nullptr && depth < 64; ++depth) {
        if (!window->visible) return false;
        if (window->parent == nullptr) return true;
        window = FindWindowEntry(window->parent);
    }
    return false;
}

namespace port::user {
void InvalidateShown(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    std::vector<HWND> children;
    Windows().ForEach([&](uintptr_t value, const Window& w) {
        if (w.parent == hwnd && w.visible) children.push_back(port::ToHandle<HWND>(value));
    });
    for (HWND child : children) InvalidateShown(child);
}
void InvalidateUncovered(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->parent == nullptr) return;
    RECT place = window->rect;
    InvalidateRect(window->parent, &place, TRUE);
}
}  // namespace port::user

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window off the screen has nothing to paint; it is painted whole
    // when it is shown.
    if (!Showing(window)) return TRUE;
    RECT client{0, 0, window->surface.width, window->surface.height};
    RECT area = rect != nullptr ? Intersect(*rect, client) : client;
    if (IsEmpty(area)) return TRUE;
    window->update = window->update ? Union(*window->update, area) : area;
    if (erase) window->eraseOnPaint = true;
    // Without WS_CLIPCHILDREN, which no window of the layer has, the damage
    // is the shown children's too where they lie in it, erased, as parent
    // and children share those pixels on Windows.
    std::vector<std::pair<HWND, RECT>> children;
    Windows().ForEach([&](uintptr_t value, const Window& w) {
        if (w.parent == hwnd && w.visible) children.emplace_back(port::ToHandle<HWND>(value), w.rect);
    });
    for (const auto& [child, place] : children) {
        RECT part = Intersect(area, place);
        if (IsEmpty(part)) continue;
        RECT inChild{part.left - place.left, part.top - place.top, part.right - place.left, part.bottom - place.top};
        InvalidateRect(child, &inChild, TRUE);
    }
    return TRUE;
}

// The update region is one rectangle, so what validating part of it leaves
// is kept as the bounding rectangle of the rest: a strip off one side goes,
// a hole in the middle stays to be painted again.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->desktop) return FALSE;
    if (!window->update) return TRUE;
    RECT& u = *window->update;
    RECT v = rect != nullptr ? *rect : u;
    bool spansWidth = v.left <= u.left && v.right >= u.right;
    bool spansHeight = v.top <= u.top && v.bottom >= u.bottom;
    if (spansWidth && spansHeight) {
        window->update.reset();
        window->eraseOnPaint = false;
    } else if (spansWidth && v.top <= u.top && v.bottom > u.top) {
        u.top = v.bottom;
    } else if (spansWidth && v.bottom >= u.bottom && v.top < u.bottom) {
        u.bottom = v.top;
    } else if (spansHeight && v.left <= u.left && v.right > u.left) {
        u.left = v.right;
    } else if (spansHeight && v.right >= u.right && v.left < u.right) {
        u.right = v.left;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    (void)erase;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return FALSE;
    if (rect != nullptr) *rect = window->update.value_or(RECT{0, 0, 0, 0});
    return window->update.has_value();
}

// Paints the window, if it needs it, and then its children the same way.
static void UpdateFamily(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || !window->visible) return;
    if (window->update) SendMessageA(hwnd, WM_PAINT, 0, 0);
    std::vector<std::pair<uint64_t, HWND>> children;
    Windows().ForEach([&](uintptr_t value, const Window& w) {
        if (w.parent == hwnd) children.emplace_back(w.serial, port::ToHandle<HWND>(value));
    });
    std::sort(children.begin(), children.end());
    for (const auto& [serial, child] : children) UpdateFamily(child);
}

BOOL UpdateWindow(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    UpdateFamily(hwnd);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || ps == nullptr) return nullptr;
    *ps = PAINTSTRUCT{};
    RECT area = window->update.value_or(RECT{0, 0, 0, 0});
    bool erase = window->eraseOnPaint && window->update.has_value();
    // Validated first, so that whatever the handlers do, no second WM_PAINT
    // follows for this damage.
    window->update.reset();
    window->eraseOnPaint = false;
    HDC dc = port::gdi::CreateWindowDc(hwnd);
    ps->hdc = dc;
    ps->rcPaint = area;
    if (erase) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps == nullptr) return FALSE;
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brushHandle) {
    port::gdi::Dc* entry = port::gdi::Dcs().Find(dc);
    port::gdi::Object* brush = port::gdi::FindObject(brushHandle, port::gdi::ObjectKind::Brush);
    if (entry == nullptr || brush == nullptr || rect == nullptr) return 0;
    port::gdi::Surface* surface = port::gdi::TargetSurface(*entry);
    if (surface == nullptr) return 0;
    RECT area = Intersect(*rect, RECT{0, 0, surface->width, surface->height});
    uint32_t pixel = port::gdi::PixelFromColorRef(brush->color);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) surface->Set(x, y, pixel);
    entry->drawn = true;
    return 1;
}
