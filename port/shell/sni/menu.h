// The icon's menu as a com.canonical.dbusmenu object, for hosts that show
// an item's menu themselves (xfce4-panel opens only such a menu on a right
// click). The program's own menu is what the host shows: the layer asks
// the owner which menu a right click opens (user/host_menu.h), lays its
// items out for the host from the live menu, and hands a chosen item back
// to the program as the same click with that item chosen.
#pragma once

#include "shell/sni/bus.h"

namespace port::shell::sni {

constexpr char kMenuPath[] = "/MenuBar";

// Puts the menu object on the bus; false when that path is taken.
bool ExportMenu(DBusConnection* bus);

}  // namespace port::shell::sni
