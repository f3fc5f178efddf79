// Stand-ins for the notification-icon records of port/shell, for a build
// in which that area does not define them yet: no icon is ever found, so
// the tray code above is never asked to show one. Weak, so that the real
// definitions take their place as soon as they are linked.
#include "shell/notify_icon.h"

namespace port::shell {

[[gnu::weak]] const NotifyIcon* FindNotifyIcon(HWND, UINT) { return nullptr; }
[[gnu::weak]] void NotifyIconEvent(HWND, UINT, UINT) {}

}  // namespace port::shell
