// Parsing standard dialog templates, with every offset checked. The header
// and each control start on a 4-byte boundary of the template; the strings
// and ids between them are 2-byte fields.
#include "resources/dialog_template.h"

namespace port::res {
namespace {

// The four signed 16-bit fields x, y, cx, cy at `at`.
bool ReadRect(Bytes bytes, size_t at, int16_t& x, int16_t& y, int16_t& cx, int16_t& cy) {
    auto a = ReadU16(bytes, at), b = ReadU16(bytes, at + 2), c = ReadU16(bytes, at + 4),
         d = ReadU16(bytes, at + 6);
    if (!a || !b || !c || !d) return false;
    x = static_cast<int16_t>(*a), y = static_cast<int16_t>(*b);
    cx = static_cast<int16_t>(*c), cy = static_cast<int16_t>(*d);
    return true;
}

std::optional<DialogItem> ReadItem(Bytes bytes, size_t& offset) {
    // style (4), extended style (4), x, y, cx, cy (2 each), id (2).
    DialogItem item;
    auto style = ReadU32(bytes, offset), exStyle = ReadU32(bytes, offset + 4);
    auto id = ReadU16(bytes, offset + 16);
    if (!style || !exStyle || !id || !ReadRect(bytes, offset + 8, item.x, item.y, item.cx, item.cy))
        return std::nullopt;
    item.style = *style, item.exStyle = *exStyle, item.id = *id;
    offset += 18;
    auto windowClass = ReadNameOrId(bytes, offset, bytes.size());
    if (!windowClass) return std::nullopt;
    auto title = ReadNameOrId(bytes, offset, bytes.size());
    if (!title) return std::nullopt;
    auto dataSize = ReadU16(bytes, offset);
    if (!dataSize) return std::nullopt;
    item.windowClass = std::move(*windowClass), item.title = std::move(*title);
    item.creationDataSize = *dataSize;
    if (*dataSize == 0) {
        offset += 2;
    } else {
        // A non-zero size counts its own word too.
        if (*dataSize < 2 || *dataSize > bytes.size() - offset) return std::nullopt;
        item.creationData = bytes.subspan(offset + 2, *dataSize - 2u);
        offset += *dataSize;
    }
    return item;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(Bytes bytes) {
    // style (4), extended style (4), control count (2), x, y, cx, cy (2 each).
    DialogTemplate dialog;
    auto style = ReadU32(bytes, 0), exStyle = ReadU32(bytes, 4);
    auto count = ReadU16(bytes, 8);
    if (!style || !exStyle || !count ||
        !ReadRect(bytes, 10, dialog.x, dialog.y, dialog.cx, dialog.cy))
        return std::nullopt;
    if ((*style & 0xFFFF) == 1 && (*style >> 16) == 0xFFFF)
        return std::nullopt;  // the extended form
    dialog.style = *style, dialog.exStyle = *exStyle;
    size_t offset = 18;
    auto menu = ReadNameOrId(bytes, offset, bytes.size());
    if (!menu) return std::nullopt;
    auto windowClass = ReadNameOrId(bytes, offset, bytes.size());
    if (!windowClass) return std::nullopt;
    auto caption = ReadUtf16String(bytes, offset, bytes.size());
    if (!caption) return std::nullopt;
    dialog.menu = std::move(*menu), dialog.windowClass = std::move(*windowClass);
    dialog.caption = std::move(*caption);
    if ((dialog.style & DS_SETFONT) != 0) {
        auto pointSize = ReadU16(bytes, offset);
        if (!pointSize) return std::nullopt;
        offset += 2;
        auto face = ReadUtf16String(bytes, offset, bytes.size());
        if (!face) return std::nullopt;
        dialog.hasFont = true, dialog.pointSize = *pointSize, dialog.faceName = std::move(*face);
    }
    for (uint16_t i = 0; i < *count; ++i) {
        offset = AlignUp4(offset);
        auto item = ReadItem(bytes, offset);
        if (!item) return std::nullopt;
        dialog.items.push_back(std::move(*item));
    }
    return dialog;
}

}  // namespace port::res
