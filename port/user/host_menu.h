// A popup menu that a tray host shows itself. A StatusNotifierItem host
// draws the icon's menu in its own style and tells which item was chosen.
// The program still opens its menu as on the platform's tray, by
// TrackPopupMenu from its callback message; while a request is open that
// call opens no popup: it tells the host which menu the click would open,
// or answers with the item the host's user chose.
#pragma once

#include <windows.h>

namespace port::user {

struct HostMenuRequest {
    UINT choice = 0;  // 0: which menu would open; else the command chosen
    // The first TrackPopupMenu of the request: its menu and owner.
    HMENU menu = nullptr;
    HWND owner = nullptr;
    // The choice made where the popup would post WM_COMMAND: the caller
    // sends it once the click has returned, and so knows when it is done.
    bool commandDue = false;
};

// TrackPopupMenu answers `request` while this lives (one at a time).
class HostMenuScope {
  public:
    explicit HostMenuScope(HostMenuRequest& request);
    ~HostMenuScope();
    HostMenuScope(const HostMenuScope&) = delete;
    HostMenuScope& operator=(const HostMenuScope&) = delete;

  private:
    HostMenuRequest* previous_;
};

// True while the host only asks which menu would open: nothing the program
// does then may reach the screen (SetForegroundWindow does nothing).
bool AskingHostMenu();

// TrackPopupMenu's part while a request is open: true when it answered,
// with its return value in `result`.
bool AnswerForHost(HMENU menu, UINT flags, HWND owner, BOOL& result);

}  // namespace port::user
