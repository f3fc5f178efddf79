// Which tray protocol shows the notification icons: a StatusNotifierItem on
// the session bus when a watcher is there (shell/sni), otherwise the
// display's own (XEmbed on X11). The program never knows which; the records
// stay in notify_icon.cpp whichever shows them, and each protocol keeps what
// it shows of an icon in its own slot of the icon's record.
#pragma once

#include <windows.h>

namespace port::shell {

// The record of (owner, id) was added or changed: show it, or show it anew.
void ShowIcon(HWND owner, UINT id);
// The record is gone: neither protocol shows it any more.
void WithdrawIcon(HWND owner, UINT id);
// A watcher came or went: every icon moves to the protocol now in use, so
// that none is shown twice and none is lost.
void RerouteIcons();
// A tray appeared (an XEmbed tray manager, a StatusNotifierWatcher): the
// top-level windows are told with the registered message "TaskbarCreated",
// as the platform's shell tells them when it starts, so that programs add
// their icons again. The layer has moved its own records over already: for
// them NIM_ADD fails, as for an icon the shell shows, and NIM_MODIFY works.
void TrayAppeared();

}  // namespace port::shell
