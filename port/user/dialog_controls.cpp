// The dialog's controls: push buttons, which take clicks and the space bar
// and tell their dialog with WM_COMMAND, and static texts. The dialog paints
// both into its own client area, so a control that changes asks its dialog
// for a repaint of its rectangle.
#include <algorithm>
#include <strings.h>

#include "user/dialog.h"
#include "user/input.h"

namespace port::user {
namespace {

constexpr DWORD kButtonTypeMask = 0x0F;

bool Inside(HWND hwnd, LPARAM lParam) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return false;
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    return x >= 0 && y >= 0 && x < window->surface.width && y < window->surface.height;
}

void SetPressed(HWND hwnd, bool pressed) {
    DialogState* state = DialogOf(hwnd);
    if (state == nullptr || (state->pressed == hwnd) == pressed) return;
    state->pressed = pressed ? hwnd : nullptr;
    InvalidateControl(hwnd);
}

bool IsPressed(HWND hwnd) {
    DialogState* state = DialogOf(hwnd);
    return state != nullptr && state->pressed == hwnd;
}

void Click(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->parent == nullptr) return;
    SendMessageA(window->parent, WM_COMMAND, MAKEWPARAM(window->controlId, kButtonClicked),
                 reinterpret_cast<LPARAM>(hwnd));
}

// What every control does with a change of its text, state or visibility.
bool CommonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
        case WM_SETTEXT:
            result = DefWindowProcA(hwnd, msg, wParam, lParam);
            InvalidateControl(hwnd);
            return true;
        case WM_ENABLE:
        case WM_SHOWWINDOW:
            InvalidateControl(hwnd);
            result = 0;
            return true;
        case WM_ERASEBKGND:
            result = 1;  // the dialog paints the control
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsClass(HWND hwnd, const char* className) {
    Window* window = FindWindowEntry(hwnd);
    return window != nullptr && window->windowClass != nullptr &&
           strcasecmp(window->windowClass->name.c_str(), className) == 0;
}

bool IsPushButton(HWND hwnd) {
    if (!IsClass(hwnd, kButtonClass)) return false;
    DWORD type = FindWindowEntry(hwnd)->style & kButtonTypeMask;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

HWND DefaultButton(const DialogState& state) {
    HWND focus = GetFocus();
    const auto& controls = state.controls;
    if (IsPushButton(focus) && std::find(controls.begin(), controls.end(), focus) != controls.end())
        return focus;
    for (HWND control : controls)
        if (IsPushButton(control) &&
            (FindWindowEntry(control)->style & kButtonTypeMask) == BS_DEFPUSHBUTTON)
            return control;
    return nullptr;
}

std::vector<HWND> TabStops(const DialogState& state) {
    std::vector<HWND> stops;
    for (HWND control : state.controls) {
        Window* w = FindWindowEntry(control);
        if (w != nullptr && (w->style & WS_TABSTOP) && w->visible && w->enabled)
            stops.push_back(control);
    }
    return stops;
}

void InvalidateControl(HWND control) {
    Window* window = FindWindowEntry(control);
    if (window == nullptr || window->parent == nullptr) return;
    InvalidateRect(window->parent, &window->rect, TRUE);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (CommonMessage(hwnd, msg, wParam, lParam, result)) return result;
    switch (msg) {
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            SetCapture(hwnd);
            SetPressed(hwnd, true);
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == hwnd) SetPressed(hwnd, Inside(hwnd, lParam));
            return 0;
        case WM_LBUTTONUP: {
            if (GetCapture() != hwnd) return 0;
            // A release off the button takes the click back.
            bool inside = Inside(hwnd, lParam);
            ReleaseCapture();
            if (inside) Click(hwnd);
            return 0;
        }
        case WM_CAPTURECHANGED:
            SetPressed(hwnd, false);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && GetCapture() != hwnd) SetPressed(hwnd, true);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && IsPressed(hwnd) && GetCapture() != hwnd) {
                SetPressed(hwnd, false);
                Click(hwnd);
            }
            return 0;
        case WM_SETFOCUS:
            if (DialogState* state = DialogOf(hwnd)) state->lastFocus = hwnd;
            InvalidateControl(hwnd);
            return 0;
        case WM_KILLFOCUS:
            if (GetCapture() != hwnd) SetPressed(hwnd, false);
            // The default outline may move with the focus, so the whole
            // dialog is repainted.
            if (Window* window = FindWindowEntry(hwnd);
                window != nullptr && window->parent != nullptr)
                InvalidateRect(window->parent, nullptr, TRUE);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (CommonMessage(hwnd, msg, wParam, lParam, result)) return result;
    if (msg == WM_SETFOCUS)
        if (DialogState* state = DialogOf(hwnd)) state->lastFocus = hwnd;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace port::user
