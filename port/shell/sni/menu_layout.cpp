// The layout of a menu as dbusmenu gives it. Items are known to the host
// by their place in the menu, numbered depth first (0 is the menu itself,
// the first child of item n is n + 1), so the numbers hold as long as the
// menu keeps its shape; every call reads the live menu.
#include "shell/sni/menu_layout.h"

#include <algorithm>

#include "shell/sni/marshal.h"
#include "text/text.h"

namespace port::shell::sni {
namespace {

constexpr int kMaxDepth = 32;  // as deep as the platform's menus nest

// The item's text as a dbusmenu label: '&' marks the mnemonic there as '_'
// does here ("&&" is a plain '&', a plain '_' is doubled); what follows a
// tab is the accelerator's text, which the host does not show as a label.
std::string Label(const std::u16string& text) {
    std::u16string label;
    for (size_t i = 0; i < text.size() && text[i] != u'\t'; ++i) {
        char16_t c = text[i];
        if (c == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
            label += u'&';
            ++i;
        } else if (c == u'&') {
            label += u'_';
        } else if (c == u'_') {
            label += u"__";
        } else {
            label += c;
        }
    }
    return text::Utf8FromUtf16(label);
}

size_t CountBelow(HMENU handle, int depth = 0) {
    const user::Menu* menu = user::Menus().Find(handle);
    if (menu == nullptr || depth > kMaxDepth) return 0;
    size_t count = 0;
    for (const user::MenuItem& item : menu->items)
        count += 1 + (item.submenu != nullptr ? CountBelow(item.submenu, depth + 1) : 0);
    return count;
}

bool FindNode(HMENU handle, dbus_int32_t first, dbus_int32_t wanted, Node& found, int depth = 0) {
    const user::Menu* menu = user::Menus().Find(handle);
    if (menu == nullptr || depth > kMaxDepth) return false;
    dbus_int32_t id = first;
    for (const user::MenuItem& item : menu->items) {
        dbus_int32_t below = static_cast<dbus_int32_t>(CountBelow(item.submenu, depth + 1));
        if (id == wanted) {
            found = {id, &item, item.submenu};
            return true;
        }
        if (wanted > id && wanted <= id + below)
            return FindNode(item.submenu, id + 1, wanted, found, depth + 1);
        id += 1 + below;
    }
    return false;
}

bool Wanted(const std::vector<std::string>& names, const char* name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// The layout of `node` at `level` below the first asked for.
void AppendLevel(DBusMessageIter* iter, const Node& node, int depth,
                 const std::vector<std::string>& names, int level) {
    const Api& d = Dbus();
    DBusMessageIter layout, children, variant;
    d.dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &layout);
    AppendInt32(&layout, node.id);
    AppendProperties(&layout, node, names);
    d.dbus_message_iter_open_container(&layout, DBUS_TYPE_ARRAY, "v", &children);
    const user::Menu* menu = user::Menus().Find(node.children);
    if (menu != nullptr && depth != 0 && level <= kMaxDepth) {
        dbus_int32_t id = node.id + 1;
        for (const user::MenuItem& item : menu->items) {
            d.dbus_message_iter_open_container(&children, DBUS_TYPE_VARIANT, "(ia{sv}av)",
                                               &variant);
            AppendLevel(&variant, {id, &item, item.submenu}, depth - 1, names, level + 1);
            d.dbus_message_iter_close_container(&children, &variant);
            id += 1 + static_cast<dbus_int32_t>(CountBelow(item.submenu, level + 1));
        }
    }
    d.dbus_message_iter_close_container(&layout, &children);
    d.dbus_message_iter_close_container(iter, &layout);
}

}  // namespace

bool FindNode(const Item& owner, dbus_int32_t wanted, Node& found) {
    if (wanted == 0) {
        found = {0, nullptr, owner.menu};
        return true;
    }
    return wanted > 0 && FindNode(owner.menu, 1, wanted, found);
}

std::vector<Value> ValuesOf(const Node& node) {
    if (node.item == nullptr) return {{"children-display", DBUS_TYPE_STRING, "submenu"}};
    if (node.item->IsSeparator()) return {{"type", DBUS_TYPE_STRING, "separator"}};
    std::vector<Value> values{{"label", DBUS_TYPE_STRING, Label(node.item->text)}};
    if ((node.item->flags & (MF_GRAYED | MF_DISABLED)) != 0)
        values.push_back({"enabled", DBUS_TYPE_BOOLEAN, "", 0});
    if (node.item->checkable) {
        values.push_back({"toggle-type", DBUS_TYPE_STRING, "checkmark"});
        values.push_back(
            {"toggle-state", DBUS_TYPE_INT32, "", (node.item->flags & MF_CHECKED) != 0});
    }
    if (node.children != nullptr)
        values.push_back({"children-display", DBUS_TYPE_STRING, "submenu"});
    return values;
}

void AppendValue(DBusMessageIter* iter, const Value& value) {
    const char signature[2] = {static_cast<char>(value.type), '\0'};
    DBusMessageIter variant;
    Dbus().dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant);
    if (value.type == DBUS_TYPE_STRING)
        AppendString(&variant, value.text);
    else if (value.type == DBUS_TYPE_INT32)
        AppendInt32(&variant, value.number);
    else if (value.type == DBUS_TYPE_UINT32)
        AppendUint32(&variant, static_cast<dbus_uint32_t>(value.number));
    else
        AppendBool(&variant, value.number != 0);
    Dbus().dbus_message_iter_close_container(iter, &variant);
}

void AppendProperties(DBusMessageIter* iter, const Node& node,
                      const std::vector<std::string>& names) {
    const Api& d = Dbus();
    DBusMessageIter dict, entry;
    d.dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    for (const Value& value : ValuesOf(node)) {
        if (!Wanted(names, value.name)) continue;
        d.dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        AppendString(&entry, value.name);
        AppendValue(&entry, value);
        d.dbus_message_iter_close_container(&dict, &entry);
    }
    d.dbus_message_iter_close_container(iter, &dict);
}

void AppendLayout(DBusMessageIter* iter, const Node& node, int depth,
                  const std::vector<std::string>& names) {
    AppendLevel(iter, node, depth, names, 0);
}

}  // namespace port::shell::sni
