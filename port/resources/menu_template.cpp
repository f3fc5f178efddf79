// Parsing standard menu templates, with every offset checked.
#include "resources/menu_template.h"

namespace port::res {
namespace {

// Reads the items of one level, up to and including the one marked MF_END.
bool ReadLevel(Bytes bytes, size_t& offset, int depth, std::vector<MenuItem>& items) {
    if (depth > kMaxMenuDepth) return false;
    for (;;) {
        auto flags = ReadU16(bytes, offset);
        if (!flags) return false;
        offset += 2;
        MenuItem item;
        item.flags = *flags;
        if (!item.IsPopup()) {  // popups store no command
            auto id = ReadU16(bytes, offset);
            if (!id) return false;
            item.id = *id;
            offset += 2;
        }
        auto text = ReadUtf16String(bytes, offset, bytes.size());
        if (!text) return false;
        item.text = std::move(*text);
        if (item.IsPopup() && !ReadLevel(bytes, offset, depth + 1, item.children)) return false;
        bool last = (item.flags & MF_END) != 0;
        items.push_back(std::move(item));
        if (last) return true;
    }
}

}  // namespace

std::optional<MenuTemplate> ParseMenuTemplate(Bytes bytes) {
    auto version = ReadU16(bytes, 0);
    auto headerSize = ReadU16(bytes, 2);
    if (!version || !headerSize || *version != 0)
        return std::nullopt;                  // 1 would be the extended form
    size_t offset = 4 + size_t{*headerSize};  // the items follow the header's extra bytes
    MenuTemplate menu;
    if (!ReadLevel(bytes, offset, 0, menu.items)) return std::nullopt;
    return menu;
}

}  // namespace port::res
