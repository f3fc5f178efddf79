// Notification-area icons: the records that Shell_NotifyIconA keeps, for
// the display backends that show them and report the mouse on them.
#pragma once

#include <string>
#include <vector>

#include "gdi/surface.h"
#include "user/icons.h"

namespace port::shell {

struct NotifyIcon {
    HWND owner;
    UINT id;
    UINT callbackMessage;
    gdi::Surface image;              // empty when the record has no icon
    std::vector<bool> transparent;   // one per pixel of image
    std::string tip;
    user::IconSource source;         // the group the image came from
};

const NotifyIcon* FindNotifyIcon(HWND owner, UINT id);
std::vector<const NotifyIcon*> NotifyIcons();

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
