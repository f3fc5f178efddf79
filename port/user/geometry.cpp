// Window placement: the desktop window, rectangles, moves, the stacking
// order and coordinate conversion.
#include <algorithm>

#include "display/display.h"
#include "user/input.h"
#include "user/window.h"

using namespace port::user;

namespace {

// Metrics of the frames the layer draws (dialogs); a popup has none.
constexpr int kCaptionHeight = 18;
constexpr int kDialogFrame = 3;
constexpr int kBorder = 1;

void SurfaceChanged(HWND hwnd, const Window& window) {
    if (window.parent == nullptr && port::display::Current().SurfaceChanged != nullptr)
        port::display::Current().SurfaceChanged(hwnd);
}

// Places a window; the pixels that still fit are kept. The size is the
// whole window's; its frame, if any, keeps its thickness.
void Place(HWND hwnd, Window& window, int x, int y, int width, int height, bool moveOnly) {
    const RECT& f = window.frame;
    int frameWidth = f.left + f.right, frameHeight = f.top + f.bottom;
    auto client = [](int outer, int frame) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{outer} - frame, 0, kMaxWindowSide));
    };
    width = client(width, frameWidth);
    height = client(height, frameHeight);
    if (moveOnly) {
        width = window.surface.width;
        height = window.surface.height;
    }
    bool resized = width != window.surface.width || height != window.surface.height;
    RECT before = window.rect;
    window.rect = PlacedRect(x, y, width + frameWidth, height + frameHeight);
    bool moved = window.rect.left != before.left || window.rect.top != before.top;
    x = window.rect.left;
    y = window.rect.top;
    if (resized) {
        port::gdi::Surface surface(width, height, false);
        for (int row = 0; row < std::min(height, window.surface.height); ++row)
            for (int col = 0; col < std::min(width, window.surface.width); ++col)
                surface.pixels[static_cast<size_t>(row) * width + col] = window.surface.At(col, row);
        window.surface = std::move(surface);
    }
    // Only what changed is told.
    if (moved) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    if (resized) SendMessageA(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

}  // namespace

HWND GetDesktopWindow(void) {
    static HWND desktop = nullptr;
    if (FindWindowEntry(desktop) == nullptr) {
        auto window = std::make_unique<Window>();
        window->desktop = true;
        window->visible = true;
        desktop = port::ToHandle<HWND>(Windows().Add(std::move(window)));
    }
    return desktop;
}

// A handle that is no window fails as on Windows.
static BOOL NoSuchWindow() {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return NoSuchWindow();
    if (rect == nullptr) return FALSE;
    if (window->desktop) {
        *rect = port::display::Current().DesktopRect();
        return TRUE;
    }
    if (window->parent == nullptr) {
        *rect = window->rect;
        return TRUE;
    }
    POINT origin = ClientOrigin(hwnd);
    *rect = RECT{origin.x, origin.y, SaturatedSum(origin.x, window->surface.width),
                 SaturatedSum(origin.y, window->surface.height)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return NoSuchWindow();
    if (rect == nullptr) return FALSE;
    if (window->desktop) {
        RECT d = port::display::Current().DesktopRect();
        *rect = RECT{0, 0, d.right - d.left, d.bottom - d.top};
        return TRUE;
    }
    *rect = RECT{0, 0, window->surface.width, window->surface.height};
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    if (rect == nullptr || menu) return FALSE;  // no window of the program has a menu bar
    int frame = 0;
    if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME)) frame = kDialogFrame;
    else if (style & WS_BORDER) frame = kBorder;
    rect->left -= frame;
    rect->right += frame;
    rect->top -= frame + ((style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0);
    rect->bottom += frame;
    return TRUE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return NoSuchWindow();
    if (window->desktop) return FALSE;
    Place(hwnd, *window, x, y, width, height, false);
    if ((window = FindWindowEntry(hwnd)) == nullptr) return TRUE;
    if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
    SurfaceChanged(hwnd, *window);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return NoSuchWindow();
    if (window->desktop) return FALSE;
    if (!(flags & SWP_NOZORDER) && window->parent == nullptr) {
        if (after == HWND_TOPMOST) SetTopmost(hwnd, true);
        else if (after == HWND_NOTOPMOST) SetTopmost(hwnd, false);
        else if (after == HWND_TOP) SetTopmost(hwnd, window->topmost);
    }
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        int newX = (flags & SWP_NOMOVE) ? window->rect.left : x;
        int newY = (flags & SWP_NOMOVE) ? window->rect.top : y;
        Place(hwnd, *window, newX, newY, cx, cy, (flags & SWP_NOSIZE) != 0);
        if (FindWindowEntry(hwnd) == nullptr) return TRUE;  // destroyed by a handler
        if (!(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if ((window = FindWindowEntry(hwnd)) != nullptr) SurfaceChanged(hwnd, *window);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    if (FindWindowEntry(hwnd) == nullptr || point == nullptr) return FALSE;
    POINT origin = ClientOrigin(hwnd);
    point->x = SaturatedSum(point->x, origin.x);
    point->y = SaturatedSum(point->y, origin.y);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    if (FindWindowEntry(hwnd) == nullptr || point == nullptr) return FALSE;
    POINT origin = ClientOrigin(hwnd);
    point->x = SaturatedSum(point->x, -static_cast<int64_t>(origin.x));
    point->y = SaturatedSum(point->y, -static_cast<int64_t>(origin.y));
    return TRUE;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return 0;
    switch (index) {
        case GWL_STYLE: return static_cast<LONG>(window->style | (window->visible ? WS_VISIBLE : 0));
        case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
        default: return 0;
    }
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    return window != nullptr && window->visible;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left = SaturatedSum(rect->left, dx);
    rect->right = SaturatedSum(rect->right, dx);
    rect->top = SaturatedSum(rect->top, dy);
    rect->bottom = SaturatedSum(rect->bottom, dy);
    return TRUE;
}
