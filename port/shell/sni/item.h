// The items: one per notification icon that a watcher shows, all served by
// one object at /StatusNotifierItem and told apart by the bus name each
// one owns (the name it registered with the watcher). A host that calls our
// unique name instead, as xfce4-panel does, reaches the first item: the
// clock has one icon. watcher.cpp makes and ends them; item.cpp answers the
// host's calls on them.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "shell/notify_icon.h"
#include "shell/sni/bus.h"

namespace port::shell::sni {

constexpr char kItemPath[] = "/StatusNotifierItem";

// What the item route keeps on an icon's record (NotifyIcon::item) while
// the icon is an item; the owner and id are the record's.
struct Item final : RouteState {
    std::string name;            // the bus name it owns; empty: our unique name
    bool nameSettled = false;    // the bus has answered whether the name is ours
    bool registered = false;     // registration sent to the current watcher
    // What the host was last told, to signal only what changes.
    std::string tip;
    std::vector<uint32_t> pixels;
    std::vector<bool> transparent;
    // The menu a right click on the icon opens, as its owner last said
    // (shell/sni/menu.h): what a host that shows the menu lays out.
    HMENU menu = nullptr;
    HWND menuOwner = nullptr;
    dbus_uint32_t askedAt = 0;  // the menu revision at which the owner was last asked
};

// The record's item; null while the record is not shown as one.
Item* ItemOf(NotifyIcon& record);
const Item* ItemOf(const NotifyIcon& record);
// The item of (owner, id); null when there is none.
Item* FindItem(HWND owner, UINT id);
// The record a call on the bus is for: the one whose item owns the name it
// was sent to, or the first item's for our unique name; null when none.
NotifyIcon* AddressedItem(DBusMessage* message);

// Puts the items' object on the bus; false when that path is taken.
bool ExportItems(DBusConnection* bus);
// Emits NewIcon, NewToolTip and NewTitle for what differs in the record
// from what its item last told, and remembers the record.
void SignalChanges(NotifyIcon& record);
// Takes the record's current texts and picture as told (at registration,
// when the host reads them all).
void RememberRecord(NotifyIcon& record);

}  // namespace port::shell::sni
