// LoadMenuA, GetSubMenu, CheckMenuItem and DestroyMenu.
#include "user/menu.h"

#include "kernel/faults.h"
#include "resources/menu_template.h"

namespace port::user {
namespace {

HMENU Build(const std::vector<res::MenuItem>& items) {
    auto menu = std::make_unique<Menu>();
    for (const res::MenuItem& source : items) {
        MenuItem item;
        item.flags = source.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
        item.id = source.id;
        item.checkable = (source.flags & MF_CHECKED) != 0;
        item.text = source.text;
        if (source.IsPopup()) {
            item.flags |= MF_POPUP;
            item.submenu = Build(source.children);
        } else if (source.IsSeparator()) {
            item.flags |= MF_SEPARATOR;
        }
        menu->items.push_back(std::move(item));
    }
    return port::ToHandle<HMENU>(Menus().Add(std::move(menu)));
}

void (*g_menusChanged)() = nullptr;

void MenusChanged() {
    if (g_menusChanged != nullptr) g_menusChanged();
}

MenuItem* FindByCommand(HMENU handle, UINT id, int depth) {
    Menu* menu = Menus().Find(handle);
    if (menu == nullptr || depth > 32) return nullptr;
    for (MenuItem& item : menu->items) {
        if (item.submenu != nullptr) {
            if (MenuItem* found = FindByCommand(item.submenu, id, depth + 1)) return found;
        } else if (!item.IsSeparator() && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

MenuTable& Menus() {
    static MenuTable table;
    return table;
}

MenuItem* FindMenuCommand(HMENU menu, UINT id) { return FindByCommand(menu, id, 0); }

void SetMenusChangedHandler(void (*handler)()) { g_menusChanged = handler; }

}  // namespace port::user

using namespace port::user;

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
    if (port::ShouldFail("LoadMenuA")) return nullptr;
    auto data = port::res::FindResource(instance, RT_MENU, name);
    if (!data) return nullptr;
    auto parsed = port::res::ParseMenuTemplate(*data);
    if (!parsed) return nullptr;
    HMENU menu = Build(parsed->items);
    MenusChanged();  // a right click may open it from now on
    return menu;
}

HMENU GetSubMenu(HMENU handle, int position) {
    Menu* menu = Menus().Find(handle);
    if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
    return menu->items[position].submenu;
}

DWORD CheckMenuItem(HMENU handle, UINT item, UINT check) {
    MenuItem* target = nullptr;
    if (check & MF_BYPOSITION) {
        Menu* menu = Menus().Find(handle);
        if (menu != nullptr && item < menu->items.size()) target = &menu->items[item];
    } else {
        target = FindByCommand(handle, item, 0);
    }
    if (target == nullptr) return static_cast<DWORD>(-1);
    DWORD previous = target->flags & MF_CHECKED;
    bool wasCheckable = target->checkable;
    target->checkable = true;
    target->flags = (target->flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
    if (previous != (check & MF_CHECKED) || !wasCheckable) MenusChanged();
    return previous;
}

BOOL DestroyMenu(HMENU handle) {
    Menu* menu = Menus().Find(handle);
    if (menu == nullptr) return FALSE;
    for (MenuItem& item : menu->items)
        if (item.submenu != nullptr) DestroyMenu(item.submenu);
    Menus().Remove(handle);
    MenusChanged();
    return TRUE;
}
