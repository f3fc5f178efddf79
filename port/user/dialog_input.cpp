// The dialog's part of its modal loop: the dialog keys (Enter, Esc, Tab,
// Alt+F4) whichever control has the focus, and the mouse on the frame,
// where the close box is. Everything else is dispatched as usual.
#include <algorithm>

#include "user/dialog.h"
#include "user/input.h"
#include "user/queue.h"

namespace port::user {
namespace {

bool BelongsTo(const DialogState& state, HWND hwnd) {
    if (hwnd == state.hwnd) return true;
    return std::find(state.controls.begin(), state.controls.end(), hwnd) != state.controls.end();
}

void Command(const DialogState& state, int id, HWND control) {
    if (control != nullptr && !IsWindowEnabled(control)) return;
    SendMessageA(state.hwnd, WM_COMMAND, MAKEWPARAM(id, kButtonClicked),
                 reinterpret_cast<LPARAM>(control));
}

void MoveFocus(const DialogState& state, bool backwards) {
    std::vector<HWND> stops = TabStops(state);
    if (stops.empty()) return;
    auto at = std::find(stops.begin(), stops.end(), GetFocus());
    size_t index = at == stops.end() ? (backwards ? stops.size() - 1 : 0)
                   : backwards       ? (at - stops.begin() + stops.size() - 1) % stops.size()
                                     : (at - stops.begin() + 1) % stops.size();
    SetFocus(stops[index]);
}

bool DialogKey(DialogState& state, const MSG& msg) {
    switch (msg.wParam) {
        case VK_RETURN: {
            // The default push button; IDOK when the dialog has none.
            HWND button = DefaultButton(state);
            Window* w = FindWindowEntry(button);
            Command(state, w != nullptr ? w->controlId : IDOK, button);
            return true;
        }
        case VK_ESCAPE:
            Command(state, IDCANCEL, GetDlgItem(state.hwnd, IDCANCEL));
            return true;
        case VK_TAB:
            MoveFocus(state, IsKeyDown(VK_SHIFT));
            return true;
        default:
            return false;
    }
}

void SetClosePressed(DialogState& state, bool pressed) {
    if (state.closePressed == pressed) return;
    state.closePressed = pressed;
    RefreshFrame(state);
}

// Mouse messages of the dialog itself whose point is on its frame (and all
// of them while the close box is being clicked).
bool FrameMouse(DialogState& state, const MSG& msg) {
    Window* window = FindWindowEntry(state.hwnd);
    if (window == nullptr) return false;
    POINT client{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    bool inClient = client.x >= 0 && client.y >= 0 && client.x < window->surface.width &&
                    client.y < window->surface.height;
    if (inClient && !state.closeTracking) return false;
    POINT at{client.x + window->frame.left, client.y + window->frame.top};  // window coordinates
    RECT box = CloseBoxRect(window->rect.right - window->rect.left, window->frame);
    bool onClose = (window->style & WS_SYSMENU) && Contains(box, at);
    switch (msg.message) {
        case WM_LBUTTONDOWN:
            if (onClose) {
                state.closeTracking = true;
                SetCapture(state.hwnd);
                SetClosePressed(state, true);
            }
            break;
        case WM_MOUSEMOVE:
            if (state.closeTracking) SetClosePressed(state, onClose);
            break;
        case WM_LBUTTONUP:
            if (state.closeTracking) {
                state.closeTracking = false;
                ReleaseCapture();
                SetClosePressed(state, false);
                if (onClose) SendMessageA(state.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            break;
        default:
            break;
    }
    return true;  // the frame's other clicks do nothing
}

}  // namespace

bool InterceptDialogMessage(DialogState& state, MSG& msg) {
    if (!BelongsTo(state, msg.hwnd)) return false;
    if (IsMouseMessage(msg.message)) return msg.hwnd == state.hwnd && FrameMouse(state, msg);
    switch (msg.message) {
        case WM_KEYDOWN:
            return DialogKey(state, msg);
        case WM_SYSKEYDOWN:
            if (msg.wParam == VK_F4 && (msg.lParam & (1 << 29))) {
                SendMessageA(state.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace port::user
