// The dbusmenu object: the calls of a host that shows the icon's menu,
// answered from the menu the icon's owner opens on a right click (laid
// out by menu_layout.cpp), and its events handed back to the owner.
#include "shell/sni/menu.h"

#include <string>
#include <vector>

#include "shell/icon_menu.h"
#include "shell/sni/item.h"
#include "shell/sni/marshal.h"
#include "shell/sni/menu_layout.h"
#include "user/menu.h"

namespace port::shell::sni {
namespace {

constexpr char kMenuInterface[] = "com.canonical.dbusmenu";

// Bumped whenever the host's copy of a menu may be out of date.
dbus_uint32_t g_revision = 1;

// Which menu a right click opens now; true when that is not the menu the
// host was last given.
bool Ask(Item& item) {
    IconMenu now = AskIconMenu(item.owner, item.id);
    if (now.menu == item.menu && now.owner == item.menuOwner) return false;
    item.menu = now.menu;
    item.menuOwner = now.owner;
    ++g_revision;
    return true;
}

// The host's user chose `node`: the owner gets the click again, and its
// menu answers with that item, as if chosen in the popup.
void Choose(const Item& item, const Node& node) {
    if (node.item != nullptr && node.item->IsEnabled() && node.children == nullptr)
        ChooseFromIconMenu(item.owner, item.id, node.item->id);
}

// The menu, asked for the first time or again once it is gone.
Item* WithMenu(DBusMessage* call) {
    Item* item = AddressedItem(call);
    if (item != nullptr && user::Menus().Find(item->menu) == nullptr) Ask(*item);
    return item;
}

std::vector<std::string> Strings(char** strings, int count) {
    std::vector<std::string> out(strings, strings + count);
    Dbus().dbus_free_string_array(strings);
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
    std::vector<std::string> wanted = Strings(names, count);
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
    std::vector<std::string> wanted = Strings(names, count);
    DBusMessage* reply = d.dbus_message_new_method_return(call);
    DBusMessageIter iter, array, entry;
    d.dbus_message_iter_init_append(reply, &iter);
    d.dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(ia{sv})", &array);
    for (int i = 0; i < idCount; ++i) {
        Node node;
        if (!FindNode(item, ids[i], node)) continue;  // items gone are left out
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
bool OnEvent(const Item& item, dbus_int32_t id, const char* event) {
    Node node;
    if (!FindNode(item, id, node)) return false;
    if (Is(event, "clicked")) Choose(item, node);
    return true;
}

DBusMessage* OnEventCall(DBusMessage* call, const char* member, const Item& item) {
    const Api& d = Dbus();
    DBusMessageIter iter, array, event;
    dbus_int32_t id = 0;
    const char* name = nullptr;
    d.dbus_message_iter_init(call, &iter);
    if (Is(member, "Event")) {
        if (!ReadEvent(&iter, id, name)) return InvalidArgs(call, "expected (isvu)");
        if (!OnEvent(item, id, name)) return InvalidArgs(call, "no such item");
        return d.dbus_message_new_method_return(call);
    }
    if (d.dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY)
        return InvalidArgs(call, "expected (a(isvu))");
    std::vector<dbus_int32_t> unknown;
    d.dbus_message_iter_recurse(&iter, &array);
    while (d.dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
        d.dbus_message_iter_recurse(&array, &event);
        if (ReadEvent(&event, id, name) && !OnEvent(item, id, name)) unknown.push_back(id);
        d.dbus_message_iter_next(&array);
    }
    DBusMessage* reply = d.dbus_message_new_method_return(call);
    const dbus_int32_t* data = unknown.data();
    d.dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_INT32, &data,
                               static_cast<int>(unknown.size()), DBUS_TYPE_INVALID);
    return reply;
}

// The menu is about to open: the owner is asked again which menu a click
// opens, and the host told whether its copy is still right.
DBusMessage* OnAboutToShow(DBusMessage* call, const char* member, Item& item) {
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
    std::vector<dbus_int32_t> asked =
        group ? std::vector<dbus_int32_t>(ids, ids + count) : std::vector<dbus_int32_t>{one};
    std::vector<dbus_int32_t> updated, unknown;
    for (dbus_int32_t id : asked) {
        Node node;
        if (id == 0 && Ask(item)) updated.push_back(0);
        if (!FindNode(item, id, node)) unknown.push_back(id);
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

DBusMessage* OnMenuCall(DBusMessage* call, const char* member, Item& item) {
    if (Is(member, "GetLayout")) return OnGetLayout(call, item);
    if (Is(member, "GetGroupProperties")) return OnGetGroupProperties(call, item);
    if (Is(member, "GetProperty")) return OnGetProperty(call, item);
    if (Is(member, "Event") || Is(member, "EventGroup")) return OnEventCall(call, member, item);
    if (Is(member, "AboutToShow") || Is(member, "AboutToShowGroup"))
        return OnAboutToShow(call, member, item);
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
        Item* item = WithMenu(message);
        if (item == nullptr) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        reply = OnMenuCall(message, member, *item);
    }
    if (reply == nullptr) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    Send(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

// A menu changed (an item checked, a menu destroyed): a host showing one
// lays it out again.
void OnMenusChanged() {
    if (Bus() == nullptr) return;
    bool shown = false;
    for (const Item& item : Items()) shown = shown || item.menu != nullptr;
    if (!shown) return;
    ++g_revision;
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
