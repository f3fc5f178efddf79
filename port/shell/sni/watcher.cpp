// Following the org.kde.StatusNotifierWatcher: whether one is on the bus
// with a host that shows its items, registering each item with it, and
// moving the icons between the tray protocols when it comes, goes, is
// replaced, loses its host or refuses an item.
#include <cstring>
#include <string>
#include <unistd.h>

#include "shell/notify_icon.h"
#include "shell/sni/item.h"
#include "shell/sni/menu.h"
#include "shell/sni/sni.h"
#include "shell/tray_route.h"

namespace port::shell::sni {
namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kWatcherMatch[] =
    "type='signal',sender='" DBUS_SERVICE_DBUS "',interface='" DBUS_INTERFACE_DBUS
    "',member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'";
constexpr char kHostMatch[] =
    "type='signal',sender='org.kde.StatusNotifierWatcher',interface='org.kde."
    "StatusNotifierWatcher'";

bool g_started = false;
bool g_watcherThere = false;
bool g_hostThere = false;                    // the watcher says a host shows its items
bool g_askHost = false;                      // to be asked again, outside the dispatch
bool g_refused = false;                      // the watcher answered a registration with an error
bool g_changed = false;                      // the above changed since the icons were last routed
std::vector<dbus_uint32_t> g_registrations;  // serials still waiting for their reply
unsigned g_nextItem = 1;
// A watcher slower than this to say whether it has a host is taken to have one.
constexpr int kAskTimeoutMs = 1000;

DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void*) {
    const Api& d = Dbus();
    if (d.dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
        const char *name = nullptr, *before = nullptr, *now = nullptr;
        if (d.dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                    &before, DBUS_TYPE_STRING, &now, DBUS_TYPE_INVALID) &&
            std::strcmp(name, kWatcher) == 0) {
            // A new watcher knows none of the items: each registers again.
            g_watcherThere = *now != '\0';
            g_askHost = g_watcherThere;
            g_refused = false;
            g_changed = true;
            g_registrations.clear();
            for (Item& item : Items()) item.registered = false;
            if (g_watcherThere) TrayAppeared();
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    if (d.dbus_message_is_signal(message, kWatcher, "StatusNotifierHostRegistered") ||
        d.dbus_message_is_signal(message, kWatcher, "StatusNotifierHostUnregistered")) {
        g_askHost = true;
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    int type = d.dbus_message_get_type(message);
    if (type != DBUS_MESSAGE_TYPE_METHOD_RETURN && type != DBUS_MESSAGE_TYPE_ERROR)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    dbus_uint32_t serial = d.dbus_message_get_reply_serial(message);
    if (std::erase(g_registrations, serial) > 0 && type == DBUS_MESSAGE_TYPE_ERROR) {
        // The icons go back to the display's tray rather than nowhere.
        g_refused = true;
        g_changed = true;
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// Whether a host shows the watcher's items: without one, an item would be
// an icon nobody sees. A watcher that cannot say is taken at its word.
bool HostRegistered() {
    const Api& d = Dbus();
    DBusMessage* call =
        d.dbus_message_new_method_call(kWatcher, kWatcherPath, DBUS_INTERFACE_PROPERTIES, "Get");
    if (call == nullptr) return true;
    const char* interface = kWatcher;
    const char* property = "IsStatusNotifierHostRegistered";
    d.dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                               DBUS_TYPE_INVALID);
    DBusError error;
    d.dbus_error_init(&error);
    DBusMessage* reply =
        d.dbus_connection_send_with_reply_and_block(Bus(), call, kAskTimeoutMs, &error);
    d.dbus_message_unref(call);
    d.dbus_error_free(&error);
    if (reply == nullptr) return true;
    dbus_bool_t registered = TRUE;
    DBusMessageIter iter, variant;
    if (d.dbus_message_iter_init(reply, &iter) &&
        d.dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
        d.dbus_message_iter_recurse(&iter, &variant);
        if (d.dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN)
            d.dbus_message_iter_get_basic(&variant, &registered);
    }
    d.dbus_message_unref(reply);
    return registered != FALSE;
}

void AskHost() {
    g_askHost = false;
    bool there = g_watcherThere && Bus() != nullptr && HostRegistered();
    if (there != g_hostThere) g_changed = true;
    g_hostThere = there;
}

// Routing may register and release names, and asking for the host waits
// for a reply: both are done here, after the dispatch that told of the change.
void AfterDispatch() {
    if (Bus() == nullptr && g_watcherThere) {
        g_watcherThere = false;
        g_hostThere = false;
        g_changed = true;
    }
    if (g_askHost) AskHost();
    if (!g_changed) return;
    g_changed = false;
    RerouteIcons();
}

void Start() {
    g_started = true;
    DBusConnection* bus = Bus();
    if (bus == nullptr) return;
    const Api& d = Dbus();
    SetAfterDispatch(AfterDispatch);
    d.dbus_connection_add_filter(bus, Filter, nullptr, nullptr);
    ExportItems(bus);
    ExportMenu(bus);
    DBusError error;
    d.dbus_error_init(&error);
    // Watched before asked about, so that a watcher starting in between is seen.
    d.dbus_bus_add_match(bus, kWatcherMatch, &error);
    d.dbus_error_free(&error);
    d.dbus_bus_add_match(bus, kHostMatch, &error);
    d.dbus_error_free(&error);
    g_watcherThere = d.dbus_bus_name_has_owner(bus, kWatcher, &error);
    d.dbus_error_free(&error);
    g_askHost = false;
    g_hostThere = g_watcherThere && HostRegistered();
    // What came in while waiting for those replies is queued, not on the socket.
    Dispatch();
}

// A name of the item's own, as the protocol suggests: the watcher then
// sees the item go when the name is released.
std::string TakeName() {
    DBusConnection* bus = Bus();
    std::string name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                       std::to_string(g_nextItem++);
    DBusError error;
    Dbus().dbus_error_init(&error);
    int result =
        Dbus().dbus_bus_request_name(bus, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    Dbus().dbus_error_free(&error);
    return result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER ? name : std::string();
}

void Register(Item& item) {
    const Api& d = Dbus();
    DBusMessage* call = d.dbus_message_new_method_call(kWatcher, kWatcherPath, kWatcher,
                                                       "RegisterStatusNotifierItem");
    if (call == nullptr) return;
    std::string service = item.name.empty() ? d.dbus_bus_get_unique_name(Bus()) : item.name;
    const char* text = service.c_str();
    d.dbus_message_append_args(call, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    // Not waited for: the watcher may read the item's properties before it
    // answers, and those calls are answered in the dispatch.
    dbus_uint32_t serial = Send(call);
    if (serial != 0) g_registrations.push_back(serial);
    item.registered = true;
    RememberRecord(item);
}

}  // namespace

bool Hosted() {
    if (!g_started) Start();
    return Bus() != nullptr && g_watcherThere && g_hostThere && !g_refused;
}

void Show(HWND owner, UINT id) {
    if (FindNotifyIcon(owner, id) == nullptr || !Hosted()) return;
    Item* item = FindItem(owner, id);
    if (item == nullptr) {
        item = &Items().emplace_back();
        item->owner = owner;
        item->id = id;
        item->name = TakeName();
    }
    if (item->registered) {
        SignalChanges(*item);
    } else {
        Register(*item);
    }
    Dispatch();
}

void Withdraw(HWND owner, UINT id) {
    Item* item = FindItem(owner, id);
    if (item == nullptr) return;
    if (DBusConnection* bus = Bus(); bus != nullptr && !item->name.empty()) {
        DBusError error;
        Dbus().dbus_error_init(&error);
        Dbus().dbus_bus_release_name(bus, item->name.c_str(), &error);
        Dbus().dbus_error_free(&error);
    }
    Items().remove_if([&](const Item& i) { return &i == item; });
    Dispatch();
}

}  // namespace port::shell::sni
