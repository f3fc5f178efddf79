// Following the org.kde.StatusNotifierWatcher: whether one is on the bus
// with a host that shows its items, registering each item with it, and
// moving the icons between the tray protocols when it comes, goes, is
// replaced, loses its host or refuses an item. Every question to the bus
// or the watcher is answered later, in the wait; one that is not answered
// in time is taken as the answer that loses no icon.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "shell/notify_icon.h"
#include "shell/sni/clicks.h"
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
// A watcher slower than this to say whether it has a host is taken to have one.
constexpr uint64_t kAskTimeoutMs = 1000;
// How long the first icon waits for the bus to say where it goes before it
// goes to the display's tray; it moves later if a watcher turns up.
constexpr uint64_t kDecideMs = 1500;
constexpr uint64_t kNever = UINT64_MAX;

// A call whose answer is awaited: which one, and for which icon. Kept
// apart from the icon's record, which may go before the answer comes: a
// name granted then is ours to release, and only this remembers it.
struct Awaited {
    enum What { WatcherOwner, Host, Name, Registration } what;
    dbus_uint32_t serial;
    HWND owner = nullptr;
    UINT id = 0;
    std::string name;  // the name asked for
};

bool g_started = false;
bool g_decided = false;
uint64_t g_decideBy = kNever;
std::string g_watcher;        // the unique name that owns the watcher's name; empty: none
bool g_watcherKnown = false;  // the bus has said who owns it since we were welcomed
bool g_hostKnown = false;     // the watcher has said (or been taken to say) whether a host is there
bool g_hostThere = false;
bool g_askHost = false;  // to be asked (again) whether a host is there
uint64_t g_hostAskBy = kNever;
bool g_refused = false;  // the watcher answered a registration with an error
bool g_changed = false;  // the above changed since the icons were last routed
bool g_announce = false;  // a watcher came: the windows are told once the icons have moved
std::vector<Awaited> g_awaited;
unsigned g_nextItem = 1;

bool Awaiting(Awaited::What what) {
    return std::any_of(g_awaited.begin(), g_awaited.end(),
                       [&](const Awaited& a) { return a.what == what; });
}

void Await(Awaited awaited) {
    if (awaited.serial != 0) g_awaited.push_back(std::move(awaited));
}

void ReleaseName(const std::string& name) {
    // Not waited for: the name is the bus's to drop, and ours goes with the
    // connection anyway.
    DBusMessage* call = NewBusCall("ReleaseName");
    if (call == nullptr) return;
    const char* text = name.c_str();
    Dbus().dbus_message_append_args(call, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    Dbus().dbus_message_set_no_reply(call, TRUE);
    Send(call);
}

void WatcherChanged(const char* owner) {
    // A new watcher knows none of the items: each registers again.
    g_watcher = owner;
    g_watcherKnown = true;
    g_hostKnown = g_watcher.empty();
    g_hostThere = false;
    g_askHost = !g_watcher.empty();
    g_refused = false;
    g_changed = true;
    std::erase_if(g_awaited, [](const Awaited& a) {
        return a.what == Awaited::Host || a.what == Awaited::Registration;
    });
    g_hostAskBy = kNever;
    for (NotifyIcon* record : NotifyIcons())
        if (Item* item = ItemOf(*record)) item->registered = false;
}

void OnHostAnswer(DBusMessage* reply) {
    const Api& d = Dbus();
    // A watcher that cannot say is taken at its word.
    dbus_bool_t registered = TRUE;
    DBusMessageIter iter, variant;
    if (d.dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        d.dbus_message_iter_init(reply, &iter) &&
        d.dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
        d.dbus_message_iter_recurse(&iter, &variant);
        if (d.dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN)
            d.dbus_message_iter_get_basic(&variant, &registered);
    }
    bool there = registered != FALSE;
    if (there != g_hostThere || !g_hostKnown) g_changed = true;
    g_hostThere = there;
    g_hostKnown = true;
    g_hostAskBy = kNever;
}

void OnNameAnswer(DBusMessage* reply, const Awaited& awaited) {
    dbus_uint32_t result = 0;
    bool ours = Dbus().dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                Dbus().dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &result,
                                             DBUS_TYPE_INVALID) &&
                result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    Item* item = FindItem(awaited.owner, awaited.id);
    if (item == nullptr || item->nameSettled) {
        if (ours) ReleaseName(awaited.name);  // the icon went meanwhile
        return;
    }
    // Without a name of its own the item goes by our unique name.
    item->name = ours ? awaited.name : std::string();
    item->nameSettled = true;
    g_changed = true;
}

// An answer to one of our calls, from whoever may give it.
void OnAnswer(DBusMessage* message) {
    const Api& d = Dbus();
    dbus_uint32_t serial = d.dbus_message_get_reply_serial(message);
    auto it = std::find_if(g_awaited.begin(), g_awaited.end(),
                           [&](const Awaited& a) { return a.serial == serial; });
    if (it == g_awaited.end()) return;
    const char* sender = d.dbus_message_get_sender(message);
    bool fromWatcher = sender != nullptr && !g_watcher.empty() && g_watcher == sender;
    bool fromBus = FromBus(message);
    Awaited awaited = *it;
    bool error = d.dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_ERROR;
    switch (awaited.what) {
        case Awaited::WatcherOwner: {
            if (!fromBus) return;
            const char* owner = nullptr;
            if (error || !d.dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &owner,
                                                  DBUS_TYPE_INVALID))
                owner = "";
            g_awaited.erase(it);
            WatcherChanged(owner);
            return;
        }
        case Awaited::Host:
            if (!fromWatcher) return;
            g_awaited.erase(it);
            OnHostAnswer(message);
            return;
        case Awaited::Name:
            if (!fromBus) return;
            g_awaited.erase(it);
            OnNameAnswer(message, awaited);
            return;
        case Awaited::Registration:
            if (!fromWatcher) return;
            g_awaited.erase(it);
            if (error) {
                // The icons go back to the display's tray rather than nowhere.
                g_refused = true;
                g_changed = true;
            }
            return;
    }
}

DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void*) {
    const Api& d = Dbus();
    if (d.dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
        // Only the bus tells who owns a name: anyone may send us a signal
        // of that name.
        const char *name = nullptr, *before = nullptr, *now = nullptr;
        if (FromBus(message) &&
            d.dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
                                    &before, DBUS_TYPE_STRING, &now, DBUS_TYPE_INVALID) &&
            std::strcmp(name, kWatcher) == 0 && g_watcherKnown && g_watcher != now) {
            WatcherChanged(now);
            g_announce = !g_watcher.empty();
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    if (d.dbus_message_is_signal(message, kWatcher, "StatusNotifierHostRegistered") ||
        d.dbus_message_is_signal(message, kWatcher, "StatusNotifierHostUnregistered")) {
        const char* sender = d.dbus_message_get_sender(message);
        if (sender != nullptr && !g_watcher.empty() && g_watcher == sender) g_askHost = true;
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    int type = d.dbus_message_get_type(message);
    if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR)
        OnAnswer(message);
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// Whether a host shows the watcher's items: without one, an item would be
// an icon nobody sees. One question at a time; asked again after its
// answer when the watcher has spoken meanwhile.
void AskHost() {
    if (Awaiting(Awaited::Host)) return;
    g_askHost = false;
    const Api& d = Dbus();
    DBusMessage* call = d.dbus_message_new_method_call(g_watcher.c_str(), kWatcherPath,
                                                       DBUS_INTERFACE_PROPERTIES, "Get");
    if (call == nullptr) return;
    const char* interface = kWatcher;
    const char* property = "IsStatusNotifierHostRegistered";
    d.dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                               DBUS_TYPE_INVALID);
    Await({Awaited::Host, Send(call), nullptr, 0, {}});
    g_hostAskBy = NowMs() + kAskTimeoutMs;
}

void OnReady() {
    DBusConnection* bus = Bus();
    const Api& d = Dbus();
    d.dbus_connection_add_filter(bus, Filter, nullptr, nullptr);
    ExportItems(bus);
    ExportMenu(bus);
    // Without an error to fill, these are sent and not waited for; watched
    // before asked about, so that a watcher starting in between is seen.
    d.dbus_bus_add_match(bus, kWatcherMatch, nullptr);
    d.dbus_bus_add_match(bus, kHostMatch, nullptr);
    DBusMessage* call = NewBusCall("GetNameOwner");
    if (call == nullptr) return;
    const char* name = kWatcher;
    d.dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    Await({Awaited::WatcherOwner, Send(call), nullptr, 0, {}});
}

void OnLost() {
    // The items' names went with the connection.
    for (NotifyIcon* record : NotifyIcons()) record->item.reset();
    g_awaited.clear();
    g_watcher.clear();
    g_watcherKnown = false;
    g_hostKnown = g_hostThere = g_askHost = g_refused = false;
    g_hostAskBy = kNever;
    g_changed = true;
}

// Routing may register and release names: done here, after the dispatch
// that told of the change, never inside it.
void AfterDispatch() {
    uint64_t now = NowMs();
    if (g_hostAskBy <= now) {
        std::erase_if(g_awaited, [](const Awaited& a) { return a.what == Awaited::Host; });
        if (!g_hostThere || !g_hostKnown) g_changed = true;
        g_hostThere = g_hostKnown = true;
        g_hostAskBy = kNever;
    }
    if (g_askHost && Bus() != nullptr && !g_watcher.empty()) AskHost();
    bool settled = !Reachable() || (Bus() != nullptr && g_watcherKnown && g_hostKnown);
    if (!g_decided && (g_decideBy <= now || settled)) {
        g_decided = true;
        g_changed = true;
    }
    // A new watcher is asked about its host before the icons move: they
    // stay where they are for that moment rather than flash up elsewhere.
    bool settling = Bus() != nullptr && !g_watcher.empty() && !g_hostKnown;
    if (g_changed && g_decided && !settling) {
        g_changed = false;
        RerouteIcons();
        if (g_announce) TrayAppeared();
        g_announce = false;
    }
    uint64_t next = std::min(g_hostAskBy, g_decided ? kNever : g_decideBy);
    if (next != kNever) WakeWithin(next > now ? next - now : 0);
}

void Start() {
    g_started = true;
    if (!Connect({OnReady, OnLost, AfterDispatch})) {
        g_decided = true;  // no libdbus: the display's tray it is
        return;
    }
    SetClickDelivery();
    // No bus to be reached: nothing to wait for.
    g_decided = !Reachable();
    g_decideBy = NowMs() + kDecideMs;
    WakeWithin(kDecideMs);
}

void Register(NotifyIcon& record, Item& item) {
    const Api& d = Dbus();
    DBusMessage* call = d.dbus_message_new_method_call(g_watcher.c_str(), kWatcherPath, kWatcher,
                                                       "RegisterStatusNotifierItem");
    if (call == nullptr) return;
    const char* unique = d.dbus_bus_get_unique_name(Bus());
    std::string service = item.name.empty() && unique != nullptr ? unique : item.name;
    const char* text = service.c_str();
    d.dbus_message_append_args(call, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    // The watcher may read the item's properties before it answers, and
    // those calls are answered in the wait.
    Await({Awaited::Registration, Send(call), record.owner, record.id, {}});
    item.registered = true;
    RememberRecord(record);
}

// A name of the item's own, as the protocol suggests: the watcher then
// sees the item go when the name is released. Asked for, not waited for:
// the item registers once the bus has answered.
void AskName(const NotifyIcon& record, Item& item) {
    std::string name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                       std::to_string(g_nextItem++);
    DBusMessage* call = NewBusCall("RequestName");
    if (call == nullptr) {
        item.nameSettled = true;
        return;
    }
    const char* text = name.c_str();
    dbus_uint32_t flags = DBUS_NAME_FLAG_DO_NOT_QUEUE;
    Dbus().dbus_message_append_args(call, DBUS_TYPE_STRING, &text, DBUS_TYPE_UINT32, &flags,
                                    DBUS_TYPE_INVALID);
    dbus_uint32_t serial = Send(call);
    if (serial == 0) item.nameSettled = true;
    Await({Awaited::Name, serial, record.owner, record.id, name});
}

}  // namespace

bool Deciding() {
    if (!g_started) Start();
    return !g_decided;
}

bool Hosted() {
    if (!g_started) Start();
    return Bus() != nullptr && !g_watcher.empty() && g_hostThere && !g_refused;
}

void Show(HWND owner, UINT id) {
    NotifyIcon* record = FindNotifyIcon(owner, id);
    if (record == nullptr || !Hosted()) return;
    Item* item = ItemOf(*record);
    if (item == nullptr) {
        record->item = std::make_unique<Item>();
        item = ItemOf(*record);
        AskName(*record, *item);
    }
    if (!item->nameSettled) return;
    if (item->registered) {
        SignalChanges(*record);
    } else {
        Register(*record, *item);
    }
}

void Withdraw(HWND owner, UINT id) {
    NotifyIcon* record = FindNotifyIcon(owner, id);
    Item* item = record != nullptr ? ItemOf(*record) : nullptr;
    if (item == nullptr) return;
    if (Bus() != nullptr && !item->name.empty()) ReleaseName(item->name);
    record->item.reset();
}

}  // namespace port::shell::sni
