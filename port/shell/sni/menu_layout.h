// A menu laid out as com.canonical.dbusmenu gives it: its items numbered,
// their properties, and the (ia{sv}av) tree of a part of it.
#pragma once

#include <string>
#include <vector>

#include "shell/sni/item.h"
#include "user/menu.h"

namespace port::shell::sni {

// A numbered item: `item` null for the menu itself, `children` its popup.
struct Node {
    dbus_int32_t id = 0;
    const user::MenuItem* item = nullptr;
    HMENU children = nullptr;
};

// The node numbered `wanted` in the item's menu; the menu itself (0) is
// there even when the owner opens none, with no children.
bool FindNode(const Item& owner, dbus_int32_t wanted, Node& found);

// One property: a string, a number or a boolean.
struct Value {
    const char* name;
    int type;  // DBUS_TYPE_STRING, DBUS_TYPE_INT32, DBUS_TYPE_UINT32 or DBUS_TYPE_BOOLEAN
    std::string text;
    dbus_int32_t number = 0;
};

// What the host shows of the node.
std::vector<Value> ValuesOf(const Node& node);
// The value as a variant.
void AppendValue(DBusMessageIter* iter, const Value& value);
// a{sv}: the node's values that `names` asks for (all when it is empty).
void AppendProperties(DBusMessageIter* iter, const Node& node,
                      const std::vector<std::string>& names);
// (ia{sv}av), children down to `depth` levels (-1: all).
void AppendLayout(DBusMessageIter* iter, const Node& node, int depth,
                  const std::vector<std::string>& names);

}  // namespace port::shell::sni
