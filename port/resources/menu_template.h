// Menu templates (RT_MENU, the standard form with a version-0 header): the
// items of a menu resource as a tree, for the layer's LoadMenuA.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "resources/res_file.h"

namespace port::res {

struct MenuItem {
    uint16_t flags = 0;              // MF_* as stored: MF_POPUP, MF_END, MF_CHECKED, MF_GRAYED ...
    uint16_t id = 0;                 // the command; 0 for a popup, which stores none
    std::u16string text;             // as stored, '&' marking the accelerator
    std::vector<MenuItem> children;  // a popup's items, in order

    bool IsPopup() const { return (flags & MF_POPUP) != 0; }
    // A template stores a separator as an item with no command and no text.
    bool IsSeparator() const {
        return !IsPopup() && ((flags & MF_SEPARATOR) != 0 || (id == 0 && text.empty()));
    }
};

struct MenuTemplate {
    std::vector<MenuItem> items;  // the menu bar's level; popups hold the rest
};

// Nothing when the header is not a version-0 header, when a level lacks its
// MF_END item or runs past the input, or when popups nest absurdly deep.
std::optional<MenuTemplate> ParseMenuTemplate(Bytes bytes);

constexpr int kMaxMenuDepth = 16;

}  // namespace port::res
