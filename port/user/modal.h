// Modal loops (popup menus, dialog boxes): they take the thread's messages
// as the program's own loop would, so timers and paints go on reaching the
// program's windows while the menu or dialog is open.
#pragma once

#include <functional>

#include <windows.h>

namespace port::user {

// Runs until `done()` holds. Each message is first offered to `intercept`,
// which may handle it and return true to keep it from being dispatched
// (a menu takes the mouse and keyboard this way). WM_QUIT ends the loop and
// is posted again for the loop outside. `idle`, when given, is called each
// time the loop finds nothing to do, before it waits (the owner's
// WM_ENTERIDLE).
void RunModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& intercept,
                  const std::function<void()>& idle = {});

}  // namespace port::user
