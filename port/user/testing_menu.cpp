// Test-facing access to the open popup menu and the notification icons.
#include "port/testing.h"
#include "shell/icon_menu.h"
#include "shell/notify_icon.h"
#include "shell/tray_route.h"
#include "text/engine.h"
#include "user/input.h"
#include "user/menu_popup.h"

namespace port::testing {

std::optional<PopupMenuInfo> OpenPopupMenu() {
    user::Popup* popup = user::OpenPopup();
    if (popup == nullptr) return std::nullopt;
    user::Menu* menu = user::Menus().Find(popup->menu);
    PopupMenuInfo info;
    info.window = popup->window;
    info.owner = popup->owner;
    GetWindowRect(popup->window, &info.rect);
    info.highlighted = popup->highlighted;
    for (size_t i = 0; menu != nullptr && i < menu->items.size(); ++i) {
        const user::MenuItem& item = menu->items[i];
        RECT r = popup->layout.items[i];
        OffsetRect(&r, info.rect.left, info.rect.top);
        info.items.push_back(PopupItemInfo{item.id, text::Utf8FromUtf16(item.text), (item.flags & MF_CHECKED) != 0,
                                           item.IsSeparator(), !item.IsEnabled() && !item.IsSeparator(), r});
    }
    return info;
}

bool ChoosePopupItem(UINT id, int button) {
    auto info = OpenPopupMenu();
    if (!info) return false;
    for (const PopupItemInfo& item : info->items) {
        if (item.separator || item.id != id) continue;
        MouseMoveTo((item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2);
        MouseDown(button);
        MouseUp(button);
        return true;
    }
    return false;
}

bool IsMenuItemChecked(HMENU menu, UINT id) {
    // CheckMenuItem reports the previous state; putting it back leaves the menu as it was.
    DWORD state = CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
    if (state == static_cast<DWORD>(-1)) return false;
    CheckMenuItem(menu, id, MF_BYCOMMAND | state);
    return (state & MF_CHECKED) != 0;
}

size_t LiveMenus() { return user::Menus().Size(); }

std::vector<NotifyIconInfo> NotifyIcons() {
    std::vector<NotifyIconInfo> all;
    for (const shell::NotifyIcon* icon : shell::NotifyIcons())
        all.push_back(NotifyIconInfo{icon->owner, icon->id, icon->callbackMessage, icon->tip, icon->image.width,
                                     icon->image.height,
                                     std::vector<uint32_t>(icon->image.pixels.begin(), icon->image.pixels.end()),
                                     icon->transparent});
    return all;
}

void NotifyIconMouse(HWND owner, UINT id, UINT mouseMessage) { shell::NotifyIconEvent(owner, id, mouseMessage); }

void TrayAppeared() { shell::TrayAppeared(); }

HMENU HostAsksForIconMenu(HWND owner, UINT id) { return shell::AskIconMenu(owner, id).menu; }

void HostChoosesFromIconMenu(HWND owner, UINT id, UINT command) { shell::ChooseFromIconMenu(owner, id, command); }

}  // namespace port::testing
