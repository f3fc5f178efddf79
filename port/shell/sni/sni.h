// Notification icons as StatusNotifierItems on the session bus, for the
// tray route (shell/tray_route.cpp): one item per icon record, registered
// with the org.kde.StatusNotifierWatcher while one is on the bus.
#pragma once

#include <windows.h>

namespace port::shell::sni {

// True while icons go to a watcher: libdbus loaded, the session bus
// reachable, and a watcher on it that has not refused us. The first call
// opens the connection; later ones only read what the bus has told since.
bool Hosted();
// True from the first call until the bus has said whether a watcher with a
// host is there, or a short while has passed without an answer: meanwhile
// an icon is shown by neither protocol, so that it does not flash up in
// the display's tray first. The icons are routed again when it ends.
bool Deciding();
// The record of (owner, id) as an item: put on the bus and registered with
// the watcher the first time, its changes signalled afterwards.
void Show(HWND owner, UINT id);
// The item of (owner, id) leaves the bus; nothing when it has none.
void Withdraw(HWND owner, UINT id);

}  // namespace port::shell::sni
