// The item object: the properties a tray host reads, and its clicks, which
// reach the icon's owner as the mouse messages of the same click on the
// platform's own tray.
#include "shell/sni/item.h"

#include <algorithm>
#include <cerrno>  // program_invocation_short_name

#include "display/display.h"
#include "shell/notify_icon.h"
#include "shell/sni/clicks.h"
#include "shell/sni/marshal.h"
#include "shell/sni/menu.h"
#include "shell/sni/pixmap.h"

namespace port::shell::sni {
namespace {

constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";

// The same in every run: the program's name and the icon's id, as the
// platform knows an icon by its program and its id.
std::string IdOf(const NotifyIcon& record) {
    return std::string(program_invocation_short_name) + "-" + std::to_string(record.id);
}

using Writer = void (*)(DBusMessageIter*, const NotifyIcon&);

struct Property {
    const char* name;
    const char* signature;
    Writer write;
};

// Menu is the program's own menu for hosts that show it themselves
// (shell/sni/menu.h); a host that calls ContextMenu instead gets the
// program's popup, as on the platform's tray.
constexpr Property kItemProperties[] = {
    {"Category", "s",
     [](DBusMessageIter* it, const NotifyIcon&) { AppendString(it, "ApplicationStatus"); }},
    {"Id", "s", [](DBusMessageIter* it, const NotifyIcon& r) { AppendString(it, IdOf(r)); }},
    {"Title", "s", [](DBusMessageIter* it, const NotifyIcon& r) { AppendString(it, r.tip); }},
    {"Status", "s", [](DBusMessageIter* it, const NotifyIcon&) { AppendString(it, "Active"); }},
    {"WindowId", "i", [](DBusMessageIter* it, const NotifyIcon&) { AppendInt32(it, 0); }},
    {"IconName", "s", [](DBusMessageIter* it, const NotifyIcon&) { AppendString(it, ""); }},
    {"IconPixmap", "a(iiay)",
     [](DBusMessageIter* it, const NotifyIcon& r) { AppendPixmaps(it, IconPixmaps(r)); }},
    {"OverlayIconName", "s", [](DBusMessageIter* it, const NotifyIcon&) { AppendString(it, ""); }},
    {"OverlayIconPixmap", "a(iiay)",
     [](DBusMessageIter* it, const NotifyIcon&) { AppendPixmaps(it, {}); }},
    {"AttentionIconName", "s",
     [](DBusMessageIter* it, const NotifyIcon&) { AppendString(it, ""); }},
    {"AttentionIconPixmap", "a(iiay)",
     [](DBusMessageIter* it, const NotifyIcon&) { AppendPixmaps(it, {}); }},
    {"AttentionMovieName", "s",
     [](DBusMessageIter* it, const NotifyIcon&) { AppendString(it, ""); }},
    {"ToolTip", "(sa(iiay)ss)",
     [](DBusMessageIter* it, const NotifyIcon& r) { AppendToolTip(it, r.tip); }},
    {"ItemIsMenu", "b", [](DBusMessageIter* it, const NotifyIcon&) { AppendBool(it, false); }},
    {"Menu", "o", [](DBusMessageIter* it, const NotifyIcon&) { AppendObjectPath(it, kMenuPath); }},
};

const char kIntrospection[] = DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE
    "<node><interface name=\"org.kde.StatusNotifierItem\">"
    "<property name=\"Category\" type=\"s\" access=\"read\"/><property name=\"Id\" type=\"s\" "
    "access=\"read\"/>"
    "<property name=\"Title\" type=\"s\" access=\"read\"/><property name=\"Status\" type=\"s\" "
    "access=\"read\"/>"
    "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
    "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
    "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
    "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
    "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
    "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
    "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
    "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
    "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
    "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
    "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
    "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
    "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
    "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewToolTip\"/>"
    "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
    "</interface>" PORT_SNI_COMMON_INTERFACES_XML "</node>";

void AppendProperty(DBusMessageIter* iter, const Property& property, const NotifyIcon& record) {
    DBusMessageIter variant;
    Dbus().dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, property.signature, &variant);
    property.write(&variant, record);
    Dbus().dbus_message_iter_close_container(iter, &variant);
}

DBusMessage* OnProperties(DBusMessage* call, const char* member, const NotifyIcon& record) {
    return AnswerProperties(call, member, kItemInterface, kItemProperties,
                            [&](DBusMessageIter* iter, const Property& property) {
                                AppendProperty(iter, property, record);
                            });
}

// A click at (x, y) on the screen: the cursor goes there first (kept on the
// desktop), so the owner finds it there when it opens its menu. Queued, as
// the owner may do anything with it (shell/sni/clicks.h).
void Click(const NotifyIcon& record, dbus_int32_t x, dbus_int32_t y, UINT down, UINT up) {
    RECT desktop = display::Current().DesktopRect();
    POINT at{std::clamp<LONG>(x, desktop.left, std::max(desktop.left, desktop.right - 1)),
             std::clamp<LONG>(y, desktop.top, std::max(desktop.top, desktop.bottom - 1))};
    HostClick click;
    click.owner = record.owner;
    click.id = record.id;
    click.down = down;
    click.up = up;
    click.at = at;
    QueueClick(click);
}

// ContextMenu, Activate and SecondaryActivate are the right, left and
// middle buttons; the wheel and activation tokens are taken and ignored.
DBusMessage* OnItemCall(DBusMessage* call, const char* member, const NotifyIcon& record) {
    static const struct {
        const char* method;
        UINT down, up;
    } kClicks[] = {
        {"ContextMenu", WM_RBUTTONDOWN, WM_RBUTTONUP},
        {"Activate", WM_LBUTTONDOWN, WM_LBUTTONUP},
        {"SecondaryActivate", WM_MBUTTONDOWN, WM_MBUTTONUP},
    };
    const Api& d = Dbus();
    for (const auto& click : kClicks) {
        if (!Is(member, click.method)) continue;
        dbus_int32_t x = 0, y = 0;
        if (!d.dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y,
                                     DBUS_TYPE_INVALID))
            return d.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "expected (ii)");
        Click(record, x, y, click.down, click.up);
        return d.dbus_message_new_method_return(call);
    }
    if (Is(member, "Scroll") || Is(member, "ProvideXdgActivationToken"))
        return d.dbus_message_new_method_return(call);
    return nullptr;
}

DBusHandlerResult OnMessage(DBusConnection*, DBusMessage* message, void*) {
    const Api& d = Dbus();
    if (d.dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const NotifyIcon* record = AddressedItem(message);
    if (record == nullptr) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* interface = d.dbus_message_get_interface(message);
    const char* member = d.dbus_message_get_member(message);
    DBusMessage* reply = nullptr;
    if (Is(interface, DBUS_INTERFACE_PROPERTIES)) {
        reply = OnProperties(message, member, *record);
    } else if (Is(interface, DBUS_INTERFACE_INTROSPECTABLE) && Is(member, "Introspect")) {
        reply = d.dbus_message_new_method_return(message);
        const char* xml = kIntrospection;
        d.dbus_message_append_args(reply, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
    } else if (interface == nullptr || Is(interface, kItemInterface)) {
        reply = OnItemCall(message, member, *record);
    }
    if (reply == nullptr) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    Send(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

void Signal(const char* member) {
    Send(Dbus().dbus_message_new_signal(kItemPath, kItemInterface, member));
}

}  // namespace

// Only this route puts anything in the record's item slot, and only an Item.
Item* ItemOf(NotifyIcon& record) {
    return static_cast<Item*>(record.item.get());
}

const Item* ItemOf(const NotifyIcon& record) {
    return static_cast<const Item*>(record.item.get());
}

Item* FindItem(HWND owner, UINT id) {
    NotifyIcon* record = FindNotifyIcon(owner, id);
    return record != nullptr ? ItemOf(*record) : nullptr;
}

NotifyIcon* AddressedItem(DBusMessage* message) {
    const char* destination = Dbus().dbus_message_get_destination(message);
    NotifyIcon* named = FindNotifyIconIf([&](const NotifyIcon& record) {
        const Item* item = ItemOf(record);
        return item != nullptr && Is(destination, item->name.c_str());
    });
    if (named != nullptr) return named;
    // Called by our unique name: the first item is the one at this path.
    return FindNotifyIconIf([](const NotifyIcon& record) { return ItemOf(record) != nullptr; });
}

bool ExportItems(DBusConnection* bus) {
    static DBusObjectPathVTable vtable = [] {
        DBusObjectPathVTable v{};
        v.message_function = OnMessage;
        return v;
    }();
    return Dbus().dbus_connection_try_register_object_path(bus, kItemPath, &vtable, nullptr,
                                                           nullptr);
}

void RememberRecord(NotifyIcon& record) {
    Item* item = ItemOf(record);
    if (item == nullptr) return;
    item->tip = record.tip;
    item->pixels.assign(record.image.pixels.begin(), record.image.pixels.end());
    item->transparent = record.transparent;
}

void SignalChanges(NotifyIcon& record) {
    const Item* item = ItemOf(record);
    if (item == nullptr) return;
    if (record.tip != item->tip) {
        Signal("NewTitle");
        Signal("NewToolTip");
    }
    const gdi::Pixels& pixels = record.image.pixels;
    if (!std::equal(pixels.begin(), pixels.end(), item->pixels.begin(), item->pixels.end()) ||
        record.transparent != item->transparent)
        Signal("NewIcon");
    RememberRecord(record);
}

}  // namespace port::shell::sni
