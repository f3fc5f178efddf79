// The dbusmenu object: the calls of a host that shows the icon's menu,
// answered from the menu the icon's owner opens on a right click (laid
// out by menu_layout.cpp), and its events handed back to the owner.
#include "shell/sni/menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/icon_menu.h"
#include "shell/sni/clicks.h"
#include "shell/sni/item.h"
#include "shell/sni/marshal.h"
#include "shell/sni/menu_layout.h"
#include "user/menu.h"

namespace port::shell::sni {
namespace {

constexpr char kMenuInterface[] = "com.canonical.dbusmenu";

// Bumped whenever the host's copy of a menu may be out of date.
dbus_uint32_t g_revision = 1;
bool g_asking = false;

// What one call may make us do: a menu of ours has far fewer items than
// these, so only a hostile caller ever meets them.
constexpr size_t kMaxIds = 256;       // distinct ids looked at in one call
constexpr size_t kMaxIdErrors = 64;   // unknown ids told back
constexpr size_t kMaxEntries = 1024;  // items in one reply; beyond it, an error

// The property names a node can have (menu_layout.cpp): any other asked
// for is left out before the work, so the work is ids x these at most.
constexpr const char* kPropertyNames[] = {"children-display", "type",        "label",
                                          "enabled",          "toggle-type", "toggle-state"};

// An item is known by its icon, never by reference across a call into the
// owner, which may remove the icon meanwhile.
struct Key {
    HWND owner;
    UINT id;
};

const Item* Find(Key key) {
    return FindItem(key.owner, key.id);
}

// Which menu a right click opens now, asked of the owner at most once per
// revision of the menus whoever asks; true when that is not the menu the
// host was last given.
bool Ask(Key key) {
    Item* item = FindItem(key.owner, key.id);
    if (item == nullptr || item->askedAt == g_revision || g_asking) return false;
    g_asking = true;
    IconMenu now = AskIconMenu(key.owner, key.id);
    g_asking = false;
    item = FindItem(key.owner, key.id);
    if (item == nullptr) return false;
    bool changed = now.menu != item->menu || now.owner != item->menuOwner;
    item->menu = now.menu;
    item->menuOwner = now.owner;
    if (changed) ++g_revision;
    // What the owner changed while it was asked counts as this revision.
    item->askedAt = g_revision;
    return changed;
}

// The host's user chose `node`: the owner gets the click again, once the
// bus is done, and its menu answers with that item, as if chosen in the popup.
void Choose(Key key, const Node& node) {
    if (node.item == nullptr || !node.item->IsEnabled() || node.children != nullptr) return;
    HostClick click;
    click.owner = key.owner;
    click.id = key.id;
    click.command = node.item->id;
    QueueClick(click);
}

// The names asked for that a node can have, once each; a list asking only
// for others asks for nothing (an empty one asks for all).
std::vector<std::string> WantedNames(char** names, int count) {
    std::vector<std::string> wanted;
    for (const char* known : kPropertyNames)
        for (int i = 0; i < count; ++i)
            if (Is(names[i], known)) {
                wanted.emplace_back(known);
                break;
            }
    if (count > 0 && wanted.empty()) wanted.emplace_back();  // matches no property
    Dbus().dbus_free_string_array(names);
    return wanted;
}

// The ids asked for, once each, in their first order, at most kMaxIds.
std::vector<dbus_int32_t> DistinctIds(const dbus_int32_t* ids, int count) {
    std::vector<dbus_int32_t> out;
    for (int i = 0; i < count && out.size() < kMaxIds; ++i)
        if (std::find(out.begin(), out.end(), ids[i]) == out.end()) out.push_back(ids[i]);
    return out;
}

DBusMessage* InvalidArgs(DBusMessage* call, const char* why) {
    return Dbus().dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, why);
}

DBusMessage* OnGetLayout(DBusMessage* call, const Item& item) {
    const Api& d = Dbus();
    dbus_int32_t parent = 0, depth = 0;
    char** names = nullptr;
    int count = 0;
    if (!d.dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &parent, DBUS_TYPE_INT32, &depth,
                                 DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count,
                                 DBUS_TYPE_INVALID))
        return InvalidArgs(call, "expected (iias)");
    std::vector<std::string> wanted = WantedNames(names, count);
    Node node;
    if (!FindNode(item, parent, node)) return InvalidArgs(call, "no such item");
    DBusMessage* reply = d.dbus_message_new_method_return(call);
    DBusMessageIter iter;
    d.dbus_message_iter_init_append(reply, &iter);
    AppendUint32(&iter, g_revision);
    AppendLayout(&iter, node, depth < 0 ? -1 : depth, wanted);
    return reply;
}

DBusMessage* OnGetGroupProperties(DBusMessage* call, const Item& item) {
    const Api& d = Dbus();
    dbus_int32_t* ids = nullptr;
    int idCount = 0;
    char** names = nullptr;
    int count = 0;
    if (!d.dbus_message_get_args(call, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_INT32, &ids, &idCount,
                                 DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count,
                                 DBUS_TYPE_INVALID))
        return InvalidArgs(call, "expected (aias)");
    std::vector<std::string> wanted = WantedNames(names, count);
    std::vector<Node> nodes;
    for (dbus_int32_t id : DistinctIds(ids, idCount)) {
        Node node;
        if (FindNode(item, id, node)) nodes.push_back(node);  // items gone are left out
    }
    if (nodes.size() > kMaxEntries)
        return d.dbus_message_new_error(call, DBUS_ERROR_LIMITS_EXCEEDED, "too many items");
    DBusMessage* reply = d.dbus_message_new_method_return(call);
    DBusMessageIter iter, array, entry;
    d.dbus_message_iter_init_append(reply, &iter);
    d.dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(ia{sv})", &array);
    for (const Node& node : nodes) {
        d.dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
        AppendInt32(&entry, node.id);
        AppendProperties(&entry, node, wanted);
        d.dbus_message_iter_close_container(&array, &entry);
    }
    d.dbus_message_iter_close_container(&iter, &array);
    return reply;
}

// The id and event name of an Event's arguments, or of one (isvu) of an
// EventGroup's, at `iter`.
bool ReadEvent(DBusMessageIter* iter, dbus_int32_t& id, const char*& event) {
    const Api& d = Dbus();
    if (d.dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_INT32) return false;
    d.dbus_message_iter_get_basic(iter, &id);
    if (!d.dbus_message_iter_next(iter) ||
        d.dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRING)
        return false;
    d.dbus_message_iter_get_basic(iter, &event);
    return true;
}

// Only "clicked" asks for anything: "opened", "closed" and "hovered" tell.
// A person clicks one item at a time: a group acts on its first click only.
bool OnEvent(Key key, const Item& item, dbus_int32_t id, const char* event, bool& clicked) {
    Node node;
    if (!FindNode(item, id, node)) return false;
    if (Is(event, "clicked") && !clicked) {
        clicked = true;
        Choose(key, node);
    }
    return true;
}

DBusMessage* OnEventCall(DBusMessage* call, const char* member, Key key, const Item& item) {
    const Api& d = Dbus();
    DBusMessageIter iter, array, event;
    dbus_int32_t id = 0;
    const char* name = nullptr;
    bool clicked = false;
    d.dbus_message_iter_init(call, &iter);
    if (Is(member, "Event")) {
        if (!ReadEvent(&iter, id, name)) return InvalidArgs(call, "expected (isvu)");
        if (!OnEvent(key, item, id, name, clicked)) return InvalidArgs(call, "no such item");
        return d.dbus_message_new_method_return(call);
    }
    if (d.dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY)
        return InvalidArgs(call, "expected (a(isvu))");
    std::vector<dbus_int32_t> unknown;
    d.dbus_message_iter_recurse(&iter, &array);
    while (d.dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
        d.dbus_message_iter_recurse(&array, &event);
        if (ReadEvent(&event, id, name) && !OnEvent(key, item, id, name, clicked) &&
            unknown.size() < kMaxIdErrors &&
            std::find(unknown.begin(), unknown.end(), id) == unknown.end())
            unknown.push_back(id);
        d.dbus_message_iter_next(&array);
    }
    DBusMessage* reply = d.dbus_message_new_method_return(call);
    const dbus_int32_t* data = unknown.data();
    d.dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_INT32, &data,
                               static_cast<int>(unknown.size()), DBUS_TYPE_INVALID);
    return reply;
}

// The menu is about to open: the owner is asked again which menu a click
// opens (once per revision), and the host told whether its copy is still right.
DBusMessage* OnAboutToShow(DBusMessage* call, const char* member, Key key) {
    const Api& d = Dbus();
    dbus_int32_t* ids = nullptr;
    int count = 0;
    dbus_int32_t one = 0;
    bool group = Is(member, "AboutToShowGroup");
    bool read =
        group ? d.dbus_message_get_args(call, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_INT32, &ids,
                                        &count, DBUS_TYPE_INVALID)
              : d.dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &one, DBUS_TYPE_INVALID);
    if (!read) return InvalidArgs(call, group ? "expected (ai)" : "expected (i)");
    std::vector<dbus_int32_t> asked = group ? DistinctIds(ids, count) : std::vector{one};
    std::vector<dbus_int32_t> updated, unknown;
    if (std::find(asked.begin(), asked.end(), 0) != asked.end() && Ask(key)) updated.push_back(0);
    const Item* item = Find(key);
    if (item == nullptr) return InvalidArgs(call, "no such item");
    for (dbus_int32_t id : asked) {
        Node node;
        if (!FindNode(*item, id, node) && unknown.size() < kMaxIdErrors) unknown.push_back(id);
    }
    if (!group && !unknown.empty()) return InvalidArgs(call, "no such item");
    DBusMessage* reply = d.dbus_message_new_method_return(call);
    if (!group) {
        dbus_bool_t update = updated.empty() ? FALSE : TRUE;
        d.dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &update, DBUS_TYPE_INVALID);
        return reply;
    }
    const dbus_int32_t* up = updated.data();
    const dbus_int32_t* bad = unknown.data();
    d.dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_INT32, &up,
                               static_cast<int>(updated.size()), DBUS_TYPE_ARRAY, DBUS_TYPE_INT32,
                               &bad, static_cast<int>(unknown.size()), DBUS_TYPE_INVALID);
    return reply;
}

DBusMessage* OnGetProperty(DBusMessage* call, const Item& item) {
    const Api& d = Dbus();
    dbus_int32_t id = 0;
    const char* name = nullptr;
    Node node;
    if (!d.dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &id, DBUS_TYPE_STRING, &name,
                                 DBUS_TYPE_INVALID))
        return InvalidArgs(call, "expected (is)");
    if (!FindNode(item, id, node)) return InvalidArgs(call, "no such item");
    for (const Value& value : ValuesOf(node)) {
        if (!Is(name, value.name)) continue;
        DBusMessage* reply = d.dbus_message_new_method_return(call);
        DBusMessageIter iter;
        d.dbus_message_iter_init_append(reply, &iter);
        AppendValue(&iter, value);
        return reply;
    }
    return d.dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, name);
}

// The menu object's own properties, on org.freedesktop.DBus.Properties.
DBusMessage* OnProperties(DBusMessage* call, const char* member) {
    const Value values[] = {{"Version", DBUS_TYPE_UINT32, "", 3},
                            {"TextDirection", DBUS_TYPE_STRING, "ltr"},
                            {"Status", DBUS_TYPE_STRING, "normal"}};
    return AnswerProperties(call, member, kMenuInterface, values,
                            [](DBusMessageIter* iter, const Value& value) { AppendValue(iter, value); });
}

const char kIntrospection[] = DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE
    "<node><interface name=\"com.canonical.dbusmenu\">"
    "<property name=\"Version\" type=\"u\" access=\"read\"/>"
    "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
    "<property name=\"Status\" type=\"s\" access=\"read\"/>"
    "<method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
    "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
    "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
    "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
    "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/></method>"
    "<method name=\"GetGroupProperties\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
    "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
    "<arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/></method>"
    "<method name=\"GetProperty\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"s\" name=\"name\" direction=\"in\"/>"
    "<arg type=\"v\" name=\"value\" direction=\"out\"/></method>"
    "<method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"s\" name=\"eventId\" direction=\"in\"/>"
    "<arg type=\"v\" name=\"data\" direction=\"in\"/>"
    "<arg type=\"u\" name=\"timestamp\" direction=\"in\"/></method>"
    "<method name=\"EventGroup\"><arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>"
    "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
    "<method name=\"AboutToShow\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"b\" name=\"needUpdate\" direction=\"out\"/></method>"
    "<method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
    "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
    "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
    "<signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\" name=\"updatedProps\"/>"
    "<arg type=\"a(ias)\" name=\"removedProps\"/></signal>"
    "<signal name=\"LayoutUpdated\"><arg type=\"u\" name=\"revision\"/>"
    "<arg type=\"i\" name=\"parent\"/></signal>"
    "<signal name=\"ItemActivationRequested\"><arg type=\"i\" name=\"id\"/>"
    "<arg type=\"u\" name=\"timestamp\"/></signal>"
    "</interface>" PORT_SNI_COMMON_INTERFACES_XML "</node>";

DBusMessage* OnMenuCall(DBusMessage* call, const char* member, Key key) {
    if (Is(member, "AboutToShow") || Is(member, "AboutToShowGroup"))
        return OnAboutToShow(call, member, key);
    const Item* item = Find(key);
    if (item == nullptr) return nullptr;
    if (Is(member, "GetLayout")) return OnGetLayout(call, *item);
    if (Is(member, "GetGroupProperties")) return OnGetGroupProperties(call, *item);
    if (Is(member, "GetProperty")) return OnGetProperty(call, *item);
    if (Is(member, "Event") || Is(member, "EventGroup"))
        return OnEventCall(call, member, key, *item);
    return nullptr;
}

DBusHandlerResult OnMessage(DBusConnection*, DBusMessage* message, void*) {
    const Api& d = Dbus();
    if (d.dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* interface = d.dbus_message_get_interface(message);
    const char* member = d.dbus_message_get_member(message);
    DBusMessage* reply = nullptr;
    if (Is(interface, DBUS_INTERFACE_PROPERTIES)) {
        reply = OnProperties(message, member);
    } else if (Is(interface, DBUS_INTERFACE_INTROSPECTABLE) && Is(member, "Introspect")) {
        reply = d.dbus_message_new_method_return(message);
        const char* xml = kIntrospection;
        d.dbus_message_append_args(reply, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
    } else if (interface == nullptr || Is(interface, kMenuInterface)) {
        const NotifyIcon* record = AddressedItem(message);
        if (record == nullptr) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        Key key{record->owner, record->id};
        // The menu, asked for the first time or again once it is gone.
        if (user::Menus().Find(ItemOf(*record)->menu) == nullptr) Ask(key);
        reply = OnMenuCall(message, member, key);
    }
    if (reply == nullptr) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    Send(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

// A menu changed (an item checked, a menu destroyed): a host showing one
// lays it out again.
void OnMenusChanged() {
    // A new revision whether shown or not: the owners may be asked again.
    ++g_revision;
    if (Bus() == nullptr) return;
    bool shown = false;
    for (const NotifyIcon* record : NotifyIcons()) {
        const Item* item = ItemOf(*record);
        shown = shown || (item != nullptr && item->menu != nullptr);
    }
    if (!shown) return;
    DBusMessage* signal =
        Dbus().dbus_message_new_signal(kMenuPath, kMenuInterface, "LayoutUpdated");
    if (signal == nullptr) return;
    dbus_int32_t parent = 0;
    Dbus().dbus_message_append_args(signal, DBUS_TYPE_UINT32, &g_revision, DBUS_TYPE_INT32, &parent,
                                    DBUS_TYPE_INVALID);
    Send(signal);
}

}  // namespace

bool ExportMenu(DBusConnection* bus) {
    static DBusObjectPathVTable vtable = [] {
        DBusObjectPathVTable v{};
        v.message_function = OnMessage;
        return v;
    }();
    user::SetMenusChangedHandler(OnMenusChanged);
    return Dbus().dbus_connection_try_register_object_path(bus, kMenuPath, &vtable, nullptr,
                                                           nullptr);
}

}  // namespace port::shell::sni
