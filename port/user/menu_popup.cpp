// TrackPopupMenu: the popup window and its modal loop. The menu takes the
// mouse (through the capture) and the keyboard; everything else - timers,
// paints, posted messages - goes on being dispatched. A chosen command is
// posted to the owner as WM_COMMAND after the menu has closed.
#include "user/menu_popup.h"

#include <algorithm>

#include "display/display.h"
#include "kernel/faults.h"
#include "user/host_menu.h"
#include "user/input.h"
#include "user/modal.h"
#include "user/queue.h"
#include "user/window.h"

namespace port::user {
namespace {

const char kPopupClass[] = "#32768";

Popup* g_popup = nullptr;

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        if (g_popup != nullptr && g_popup->window == hwnd) PaintPopup(*g_popup);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;  // the paint covers everything
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterPopupClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PopupProc;
        wc.lpszClassName = kPopupClass;
        registered = RegisterClassA(&wc) != 0;
    }
    return registered;
}

int ItemAt(const Popup& popup, POINT client) {
    Menu* menu = Menus().Find(popup.menu);
    for (size_t i = 0; menu != nullptr && i < popup.layout.items.size(); ++i) {
        const RECT& r = popup.layout.items[i];
        if (Contains(r, client))
            return menu->items[i].IsSeparator() ? -1 : static_cast<int>(i);
    }
    return -1;
}

constexpr UINT kHilite = 0x0080;  // MF_HILITE: the item is highlighted
constexpr UINT kMenuClosed = 0xFFFF;

// WM_MENUSELECT tells the owner the highlighted item (its command, with its
// state), or that the menu has closed, TPM_NONOTIFY or not.
void TellSelection(const Popup& popup, int index) {
    if (!IsWindow(popup.owner)) return;
    Menu* menu = Menus().Find(popup.menu);
    if (menu == nullptr || index < 0 || index >= static_cast<int>(menu->items.size())) return;
    const MenuItem& item = menu->items[index];
    UINT state = kHilite | (item.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR));
    UINT id = (item.flags & MF_POPUP) ? static_cast<UINT>(index) : item.id;
    SendMessageA(popup.owner, WM_MENUSELECT, MAKEWPARAM(id, state), reinterpret_cast<LPARAM>(popup.menu));
}

void Highlight(Popup& popup, int index) {
    if (popup.highlighted == index) return;
    popup.highlighted = index;
    InvalidateRect(popup.window, nullptr, FALSE);
    TellSelection(popup, index);
}

void Choose(Popup& popup, int index) {
    Menu* menu = Menus().Find(popup.menu);
    if (menu == nullptr || index < 0 || index >= static_cast<int>(menu->items.size())) return;
    const MenuItem& item = menu->items[index];
    if (!item.IsEnabled() || item.submenu != nullptr) return;
    popup.chosen = item.id;
    popup.done = true;
}

// The next selectable item from `from` in direction `step`, wrapping.
int NextItem(const Popup& popup, int from, int step) {
    Menu* menu = Menus().Find(popup.menu);
    int count = menu != nullptr ? static_cast<int>(menu->items.size()) : 0;
    for (int n = 1; n <= count; ++n) {
        // With nothing highlighted, Down starts at the top and Up at the bottom.
        int i = from < 0 ? (step > 0 ? n - 1 : count - n) : ((from + step * n) % count + count) % count;
        if (menu->items[i].IsEnabled()) return i;
    }
    return -1;
}

void OnKey(Popup& popup, UINT vk) {
    Menu* menu = Menus().Find(popup.menu);
    switch (vk) {
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10:
            popup.done = true;
            return;
        case VK_UP:
            Highlight(popup, NextItem(popup, popup.highlighted, -1));
            return;
        case VK_DOWN:
            Highlight(popup, NextItem(popup, popup.highlighted, +1));
            return;
        case VK_RETURN:
        case VK_SPACE:
            Choose(popup, popup.highlighted);
            return;
        default:
            break;
    }
    if (menu == nullptr) return;
    // An accelerator chooses its item at once.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (menu->items[i].IsEnabled() && text::AcceleratorMatches(menu->items[i].text, vk)) {
            Highlight(popup, static_cast<int>(i));
            Choose(popup, static_cast<int>(i));
            return;
        }
    }
}

bool Intercept(Popup& popup, const MSG& msg) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        OnKey(popup, static_cast<UINT>(msg.wParam));
        return true;
    }
    if (IsInputMessage(msg.message)) {
        if (!IsMouseMessage(msg.message)) return true;  // key releases and characters
        POINT screen = msg.pt;
        POINT origin = ClientOrigin(popup.window);
        POINT client{SaturatedSum(screen.x, -int64_t{origin.x}), SaturatedSum(screen.y, -int64_t{origin.y})};
        bool inside = client.x >= 0 && client.y >= 0 && client.x < popup.layout.width &&
                      client.y < popup.layout.height;
        switch (msg.message) {
            case WM_MOUSEMOVE:
                Highlight(popup, inside ? ItemAt(popup, client) : -1);
                break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                if (!inside) popup.done = true;  // a click elsewhere closes the menu
                break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                if (inside && (msg.message == WM_LBUTTONUP || (popup.flags & TPM_RIGHTBUTTON)))
                    Choose(popup, ItemAt(popup, client));
                break;
            default:
                break;
        }
        return true;
    }
    return false;
}

}  // namespace

Popup* OpenPopup() { return g_popup; }

}  // namespace port::user

using namespace port::user;

BOOL TrackPopupMenu(HMENU menuHandle, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
    (void)reserved;
    (void)rect;
    Menu* menu = Menus().Find(menuHandle);
    if (menu == nullptr) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (FindWindowEntry(owner) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    BOOL answer = FALSE;
    if (AnswerForHost(menuHandle, flags, owner, answer)) return answer;
    if (g_popup != nullptr) return FALSE;
    if (port::ShouldFail("TrackPopupMenu") || !RegisterPopupClass()) return FALSE;
    // TPM_NONOTIFY: the owner is not told that the menu opens; it still
    // hears of the selection and of the loop's end, as on Windows.
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify) SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
    if (notify) SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menuHandle), 0);
    Popup popup;
    popup.menu = menuHandle;
    popup.owner = owner;
    popup.flags = flags;
    popup.layout = LayOutPopup(*menu);
    // The popup opens below and right of the point, kept on the monitor of
    // the point (a tray on another monitor than the desktop's), as on Windows.
    POINT at = KeepInside(MonitorAt(POINT{x, y}), x, y, popup.layout.width, popup.layout.height);
    popup.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, nullptr, WS_POPUP, at.x,
                                   at.y, popup.layout.width, popup.layout.height, owner, nullptr, nullptr,
                                   nullptr);
    if (popup.window == nullptr) return FALSE;
    g_popup = &popup;
    SetTopmost(popup.window, true);
    ShowWindow(popup.window, SW_SHOWNOACTIVATE);
    UpdateWindow(popup.window);
    SetCapture(popup.window);
    RunModalLoop([&] { return popup.done || !IsWindow(owner) || !IsWindow(popup.window); },
                 [&](MSG& msg) { return Intercept(popup, msg); },
                 [&] {
                     if (notify && IsWindow(owner))
                         SendMessageA(owner, WM_ENTERIDLE, 2 /* MSGF_MENU */, reinterpret_cast<LPARAM>(popup.window));
                 });
    if (GetCapture() == popup.window) ReleaseCapture();
    if (IsWindow(owner)) SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, kMenuClosed), 0);
    g_popup = nullptr;
    DestroyWindow(popup.window);
    if (IsWindow(owner)) SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(popup.chosen);
    if (popup.chosen != 0 && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, popup.chosen, 0);
    return TRUE;
}
