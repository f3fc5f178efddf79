// Windows of the host layer: classes, the window table and what each window
// holds. Messages, painting and input live in their own files.
#pragma once

#include <optional>
#include <string>

#include "gdi/surface.h"
#include <windows.h>

#include "kernel/handles.h"

namespace port::user {

struct Class {
    std::string name;
    WNDCLASSA wc{};
};

struct Window {
    const Class* windowClass = nullptr;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    // The whole window, frame included: screen coordinates for a top-level
    // window, the parent's client coordinates for a child.
    RECT rect{};
    // The frame's thickness on each side of the client area (a dialog's
    // border and caption); zero for the layer's other windows.
    RECT frame{};
    gdi::Surface surface;
    bool visible = false;
    bool enabled = true;
    bool topmost = false;
    bool destroying = false;
    bool desktop = false;  // the desktop window: its rectangle is the display's
    HWND owner = nullptr;
    HWND parent = nullptr;
    int controlId = 0;
    std::string text;
    std::optional<RECT> update;  // the part that needs painting, client coordinates
    bool eraseOnPaint = false;
    // For a child, when it was last drawn on through a DC of its own (a count
    // of such drawings, 0 for never): it shows over its parent, and over the
    // siblings drawn before it.
    uint64_t drawnAt = 0;
    void* dialog = nullptr;  // dialog state, when the window is a dialog or its control
    uint64_t serial = 0;     // the order of making: children are painted and destroyed in it
};

using WindowTable = HandleTable<Window, HandleKind::Window>;

constexpr int kMaxWindowSide = 16384;

// Coordinates are 32-bit; sums that would leave that range stop at its ends.
LONG SaturatedSum(int64_t a, int64_t b);
// A top-level window's rectangle for a place and size: a window placed so far
// right or down that its far edge would leave the 32-bit range is moved back
// until it fits, so that it keeps its size (a drag reads the size back).
RECT PlacedRect(int x, int y, int width, int height);
// A window that comes on the screen needs painting whole, and so do its
// shown children, which came with it.
void InvalidateShown(HWND hwnd);
// A child leaving the screen uncovers its parent, which needs painting where
// the child lay. Nothing for a top-level window.
void InvalidateUncovered(HWND hwnd);
// Hides a window as SetWindowPos does, without WM_SHOWWINDOW (on its way
// out, or a dialog that has ended), the activation going elsewhere while it
// is still whole.
void HideQuietly(HWND hwnd);
// The one slot for the room above (the notification icons) to hear that a
// window is gone for good, as it leaves the tables; null for none.
void SetWindowGoneHandler(void (*handler)(HWND));
// Ends a window whose WM_NCCREATE or WM_CREATE refused it: WM_NCDESTROY
// and nothing else, as it never became whole.
void DestroyRefusedWindow(HWND hwnd);
// How often DefWindowProcA has processed a message (default_proc.cpp).
size_t DefaultProcessingCount(UINT message);
inline constinit Lasting<WindowTable> g_windows;
inline WindowTable& Windows() { return g_windows.value; }
inline Window* FindWindowEntry(HWND hwnd) { return Windows().Find(hwnd); }
// The client-area pixels of a window, or null for no such window.
inline gdi::Surface* WindowSurface(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    return window != nullptr ? &window->surface : nullptr;
}

}  // namespace port::user
