// Notification-area icons of the host layer: what Shell_NotifyIconA keeps
// for each icon, for the display that shows it, and the way back for the
// mouse on the icon. The records belong to port/shell; a display only reads
// them, between NotifyIconChanged and NotifyIconRemoved.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "gdi/surface.h"

namespace port::shell {

struct NotifyIcon {
    HWND owner;
    UINT id;
    UINT callbackMessage;
    gdi::Surface image;              // the 16 x 16 picture
    std::vector<bool> transparent;   // per pixel of `image`, row by row
    std::string tip;
};

// The icon's record, or null when there is none.
const NotifyIcon* FindNotifyIcon(HWND owner, UINT id);
// Mouse input on the icon (WM_LBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE...),
// handed to the owner as its callback message.
void NotifyIconEvent(HWND owner, UINT id, UINT mouseMessage);

}  // namespace port::shell
