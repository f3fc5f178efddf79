// The menu a notification icon's owner opens on a right click, for a tray
// host that shows the menu itself: the owner gets the click as on the
// platform's tray, and TrackPopupMenu answers for the host meanwhile
// (user/host_menu.h) instead of opening a popup.
#pragma once

#include <windows.h>

namespace port::shell {

struct IconMenu {
    HMENU menu = nullptr;  // null when the click opens none
    HWND owner = nullptr;
};

// Which menu a right click on the icon opens now. Nothing reaches the
// screen: no popup opens and no window is brought forward.
IconMenu AskIconMenu(HWND owner, UINT id);
// The right click again, with `command` chosen in the menu it opens: what
// choosing it in the popup does (WM_COMMAND, or TrackPopupMenu's return);
// returns once the owner has done with it.
void ChooseFromIconMenu(HWND owner, UINT id, UINT command);

}  // namespace port::shell
