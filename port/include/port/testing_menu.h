// Test-facing API of menus and notification icons (included by port/testing.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace port::testing {

struct PopupItemInfo {
    UINT id = 0;
    std::string text;  // UTF-8, with its '&'
    bool checked = false;
    bool separator = false;
    bool grayed = false;
    RECT rect{};  // screen coordinates
};

struct PopupMenuInfo {
    HWND window = nullptr;
    HWND owner = nullptr;
    RECT rect{};  // screen coordinates
    int highlighted = -1;
    std::vector<PopupItemInfo> items;
};

// The popup menu open now, if any.
std::optional<PopupMenuInfo> OpenPopupMenu();
// Chooses an item of the open popup as a user would: the cursor moved onto
// it and the given button released there.
bool ChoosePopupItem(UINT id, int button = 1);
// Whether a menu's item (found by command, in any popup) is checked.
bool IsMenuItemChecked(HMENU menu, UINT id);
size_t LiveMenus();

struct NotifyIconInfo {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    std::string tip;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB
    std::vector<bool> transparent;
};

std::vector<NotifyIconInfo> NotifyIcons();
// Mouse input on a notification icon, as the tray reports it.
void NotifyIconMouse(HWND owner, UINT id, UINT mouseMessage);
// A tray host started (again): what the layer does when a real display
// finds a new tray or watcher, "TaskbarCreated" posted to the top-level windows.
void TrayAppeared();

// A tray host that shows the icon's menu itself: the menu a right click on
// the icon opens (null for none), asked without any popup opening...
HMENU HostAsksForIconMenu(HWND owner, UINT id);
// ...and an item chosen in the host's copy of it.
void HostChoosesFromIconMenu(HWND owner, UINT id, UINT command);

}  // namespace port::testing
