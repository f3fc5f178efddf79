// The items: one per notification icon that a watcher shows, all served by
// one object at /StatusNotifierItem and told apart by the bus name each
// one owns (the name it registered with the watcher). A host that calls our
// unique name instead, as xfce4-panel does, reaches the first item: the
// clock has one icon. watcher.cpp makes and ends them; item.cpp answers the
// host's calls on them.
#pragma once

#include <list>
#include <string>
#include <vector>

#include <windows.h>

#include "shell/sni/bus.h"

namespace port::shell::sni {

constexpr char kItemPath[] = "/StatusNotifierItem";

struct Item {
    HWND owner = nullptr;
    UINT id = 0;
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

std::list<Item>& Items();
Item* FindItem(HWND owner, UINT id);
// The item a call on the bus is for: the one owning the name it was sent
// to, or the first for our unique name; null when there is none.
Item* AddressedItem(DBusMessage* message);

// Puts the items' object on the bus; false when that path is taken.
bool ExportItems(DBusConnection* bus);
// Emits NewIcon, NewToolTip and NewTitle for what differs in the icon's
// record from what the item last told, and remembers the record.
void SignalChanges(Item& item);
// Takes the record's current texts and picture as told (at registration,
// when the host reads them all).
void RememberRecord(Item& item);

}  // namespace port::shell::sni
