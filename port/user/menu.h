// Menus: loaded from menu templates, kept as trees of items. A popup item
// owns its submenu, which is destroyed with it.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "kernel/handles.h"

namespace port::user {

struct MenuItem {
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP
    UINT id = 0;
    std::u16string text;  // '&' marks the accelerator
    HMENU submenu = nullptr;
    // Checked or unchecked by the program at some time: a check item for a
    // host that draws a box beside those (the platform draws none).
    bool checkable = false;

    bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
    bool IsEnabled() const { return (flags & (MF_GRAYED | MF_DISABLED)) == 0 && !IsSeparator(); }
};

struct Menu {
    std::vector<MenuItem> items;
};

using MenuTable = HandleTable<Menu, HandleKind::Menu>;
MenuTable& Menus();

// The item with command `id` in `menu` or any of its popups; null if none.
MenuItem* FindMenuCommand(HMENU menu, UINT id);

// Called after a menu comes or its items change (loaded, checked,
// destroyed), for a tray host that shows a copy of the menu; null for none.
void SetMenusChangedHandler(void (*handler)());

}  // namespace port::user
