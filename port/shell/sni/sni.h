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
// The record of (owner, id) as an item: put on the bus and registered with
// the watcher the first time, its changes signalled afterwards.
void Show(HWND owner, UINT id);
// The item of (owner, id) leaves the bus; nothing when it has none.
void Withdraw(HWND owner, UINT id);

}  // namespace port::shell::sni
