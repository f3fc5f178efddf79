// The open popup menu: its window, layout and state while TrackPopupMenu
// runs. One popup is open at a time.
#pragma once

#include <vector>

#include "text/text.h"
#include "user/menu.h"

namespace port::user {

struct PopupLayout {
    int frame = 3;            // the raised border
    int checkColumn = 18;     // the gutter with the check mark
    int itemHeight = 18;
    int separatorHeight = 9;
    int width = 0;
    int height = 0;
    std::vector<RECT> items;  // client coordinates, one per item
};

struct Popup {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    HWND window = nullptr;
    UINT flags = 0;
    int highlighted = -1;
    bool done = false;
    UINT chosen = 0;
    PopupLayout layout;
};

// The open popup, or null.
Popup* OpenPopup();

// The font of menus, and the layout of a menu's items in it.
const text::Font& MenuFont();
PopupLayout LayOutPopup(const Menu& menu);
// Draws the popup onto its window's surface, and shows it.
void PaintPopup(const Popup& popup);
// Draws the popup onto a picture of its window's size.
void PaintPopupOnto(const Popup& popup, gdi::Surface& picture);

}  // namespace port::user
