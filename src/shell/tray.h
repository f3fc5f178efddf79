// The notification-area icon, the popup menu and its commands.
#ifndef QUORVANE_TRAY_H
#define QUORVANE_TRAY_H

#include <windows.h>

// Called from WM_CREATE with the window being created: loads the popup
// menu, sets its check mark, adds the tray icon, applies always-on-top.
void InitTrayAndMenu(HWND hwnd, HINSTANCE hInstance);

// Called from WM_DESTROY: destroys the menu and removes the tray icon.
void RemoveTrayAndMenu(void);

// The shell's "TaskbarCreated": the icon is added again.
void OnTaskbarCreated(void);

void OnTrayNotify(WPARAM wParam, LPARAM lParam);
void OnRButtonUp(WPARAM keys, int x, int y);
void OnKeyUp(WPARAM vk, LPARAM keyData);
void OnCommand(WPARAM wParam);

// Opens the popup with its top-left corner at the clock's client point (x, y).
void ShowPopupMenu(int x, int y);

// Switches always-on-top: flag, z-order band and check mark together.
void ToggleTopmost(void);

#endif
