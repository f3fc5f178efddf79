// Window classes and windows: registration, creation and the one ordered
// teardown of DestroyWindow.
#include "user/window.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <strings.h>
#include <vector>

#include "display/display.h"
#include "kernel/faults.h"
#include "user/input.h"
#include "user/queue.h"
#include "user/timers.h"

namespace port::user {
namespace {

struct CaseInsensitive {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, Class, CaseInsensitive>& Classes() {
    static std::map<std::string, Class, CaseInsensitive> classes;
    return classes;
}

}  // namespace

LONG SaturatedSum(int64_t a, int64_t b) {
    int64_t sum = a + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<LONG>(sum);
}

RECT PlacedRect(int x, int y, int width, int height) {
    int left = static_cast<int>(std::min<int64_t>(x, int64_t{INT32_MAX} - width));
    int top = static_cast<int>(std::min<int64_t>(y, int64_t{INT32_MAX} - height));
    return RECT{left, top, left + width, top + height};
}

}  // namespace port::user

using namespace port::user;

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
    if (IS_INTRESOURCE(wc->lpszClassName) || port::ShouldFail("RegisterClassA")) return 0;
    auto& classes = Classes();
    if (classes.count(wc->lpszClassName) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    Class& entry = classes[wc->lpszClassName];
    entry.name = wc->lpszClassName;
    entry.wc = *wc;
    entry.wc.lpszClassName = entry.name.c_str();
    return static_cast<ATOM>(0xC000 + classes.size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    if (className == nullptr || IS_INTRESOURCE(className)) return nullptr;
    auto found = Classes().find(className);
    if (found == Classes().end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (port::ShouldFail("CreateWindowExA")) return nullptr;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width > kMaxWindowSide) width = kMaxWindowSide;
    if (height > kMaxWindowSide) height = kMaxWindowSide;
    auto window = std::make_unique<Window>();
    window->windowClass = &found->second;
    window->proc = found->second.wc.lpfnWndProc;
    window->instance = instance;
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->rect = PlacedRect(x, y, width, height);
    window->surface = port::gdi::Surface(width, height, false);
    window->parent = (style & WS_CHILD) ? parent : nullptr;
    window->owner = (style & WS_CHILD) ? nullptr : parent;
    window->controlId = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<UINT_PTR>(menu)) : 0;
    window->text = title != nullptr ? title : "";
    static uint64_t made = 0;
    window->serial = ++made;
    bool topLevel = window->parent == nullptr;
    HWND hwnd = port::ToHandle<HWND>(Windows().Add(std::move(window)));
    if (topLevel) {
        AddToZOrder(hwnd);
        if (port::display::Current().CreateSurface != nullptr) port::display::Current().CreateSurface(hwnd);
    }
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x,
                     static_cast<LONG>(style), title, className, exStyle};
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // A window that refused to be made was never whole: it gets
        // WM_NCDESTROY only.
        if (FindWindowEntry(hwnd) != nullptr) DestroyRefusedWindow(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The size and place it was made with, as the window's first WM_SIZE and WM_MOVE.
    if (Window* made = FindWindowEntry(hwnd)) {
        POINT at{made->rect.left + made->frame.left, made->rect.top + made->frame.top};
        LPARAM size = MAKELPARAM(static_cast<WORD>(made->surface.width), static_cast<WORD>(made->surface.height));
        SendMessageA(hwnd, WM_SIZE, 0 /* SIZE_RESTORED */, size);
        if (FindWindowEntry(hwnd) != nullptr)
            SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    }
    if ((style & WS_VISIBLE) && FindWindowEntry(hwnd) != nullptr) ShowWindow(hwnd, SW_SHOW);
    return FindWindowEntry(hwnd) != nullptr ? hwnd : nullptr;
}

BOOL IsWindow(HWND hwnd) { return FindWindowEntry(hwnd) != nullptr; }

namespace {

void (*g_windowGone)(HWND) = nullptr;

// The windows whose `field` is `hwnd`, in the order they were made.
std::vector<HWND> Dependants(HWND hwnd, HWND Window::*field) {
    std::vector<std::pair<uint64_t, HWND>> found;
    Windows().ForEach([&](uintptr_t value, const Window& other) {
        if (other.*field == hwnd) found.emplace_back(other.serial, port::ToHandle<HWND>(value));
    });
    std::sort(found.begin(), found.end());
    std::vector<HWND> out;
    for (const auto& [serial, other] : found) out.push_back(other);
    return out;
}

// WM_DESTROY goes to the window first, its children still windows, and
// then down through its children.
void SendDestroy(HWND hwnd) {
    if (Window* window = FindWindowEntry(hwnd)) window->destroying = true;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : Dependants(hwnd, &Window::parent))
        if (FindWindowEntry(child) != nullptr) SendDestroy(child);
}

// WM_NCDESTROY goes to the children first; each window then leaves every
// table that knows it.
void FinishDestroy(HWND hwnd) {
    for (HWND child : Dependants(hwnd, &Window::parent))
        if (FindWindowEntry(child) != nullptr) FinishDestroy(child);
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return;
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    if ((window = FindWindowEntry(hwnd)) == nullptr) return;
    if (port::display::Current().DestroySurface != nullptr && window->parent == nullptr)
        port::display::Current().DestroySurface(hwnd);
    KillWindowTimers(hwnd);
    if (g_windowGone != nullptr) g_windowGone(hwnd);
    ForgetWindow(hwnd);
    ForgetInputWindow(hwnd);
    RemoveFromZOrder(hwnd);
    Windows().Remove(hwnd);
}

}  // namespace

namespace port::user {
void HideQuietly(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || !window->visible) return;
    window->visible = false;
    InvalidateUncovered(hwnd);
    LoseActivation(hwnd);
    if ((window = FindWindowEntry(hwnd)) != nullptr && window->parent == nullptr &&
        port::display::Current().SurfaceChanged != nullptr)
        port::display::Current().SurfaceChanged(hwnd);
}

void SetWindowGoneHandler(void (*handler)(HWND)) { g_windowGone = handler; }

void DestroyRefusedWindow(HWND hwnd) {
    if (Window* window = FindWindowEntry(hwnd)) window->destroying = true;
    FinishDestroy(hwnd);
}
}  // namespace port::user

BOOL DestroyWindow(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->desktop) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->destroying) return FALSE;
    window->destroying = true;
    HideQuietly(hwnd);
    // Owned windows go first, whole.
    for (HWND owned : Dependants(hwnd, &Window::owner))
        if (FindWindowEntry(owned) != nullptr) DestroyWindow(owned);
    SendDestroy(hwnd);
    FinishDestroy(hwnd);
    return TRUE;
}
