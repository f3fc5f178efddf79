// Notification-area icons: the records that Shell_NotifyIconA keeps, for
// the tray routes that show them and report the mouse on them. This is the
// one table of icons: what a route keeps for an icon it shows (a window, a
// bus name) rides on the icon's record, in that route's slot.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "user/icons.h"

namespace port::shell {

// What one tray route keeps for one icon it shows. Each route derives its
// own type; only that route makes, reads and clears its slot, and it has
// cleared it by the time the record goes (WithdrawIcon).
struct RouteState {
    RouteState() = default;
    RouteState(const RouteState&) = delete;
    RouteState& operator=(const RouteState&) = delete;
    virtual ~RouteState() = default;
};

struct NotifyIcon {
    HWND owner;
    UINT id;
    UINT callbackMessage;
    gdi::Surface image;              // empty when the record has no icon
    std::vector<bool> transparent;   // one per pixel of image
    std::string tip;
    user::IconSource source;         // the group the image came from
    std::unique_ptr<RouteState> display;  // the display's own tray (XEmbed on X11)
    std::unique_ptr<RouteState> item;     // the StatusNotifierItem (shell/sni)
};

// The records are found again after any call into the program, which may
// delete them: never keep one across such a call.
NotifyIcon* FindNotifyIcon(HWND owner, UINT id);
// The first record that `match` accepts, in the order they were added.
NotifyIcon* FindNotifyIconIf(const std::function<bool(const NotifyIcon&)>& match);
std::vector<NotifyIcon*> NotifyIcons();

// Mouse input on an icon (WM_LBUTTONDOWN, WM_RBUTTONUP, ...): posted to its
// owner as the callback message, wParam the id and lParam the mouse message.
// Sent instead when the caller needs what the owner does with it at once
// (the menu it opens, for a host that shows the menu itself).
enum class Delivery { Posted, Sent };
void NotifyIconEvent(HWND owner, UINT id, UINT mouseMessage, Delivery delivery = Delivery::Posted);

// Icons of a window that is being destroyed stay listed until deleted, as
// the shell keeps them; this drops them when the owner is gone for good.
void ForgetNotifyIcons(HWND owner);

}  // namespace port::shell
