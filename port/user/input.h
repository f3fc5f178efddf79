// Input: the cursor, the mouse capture, the focus and the foreground window,
// and the turning of display input into window messages.
#pragma once

#include <vector>

#include "user/queue.h"

namespace port::user {

POINT CursorPosition();
// Where the display saw the cursor, for input that is not a window's own
// (the notification icon's mouse), so that GetCursorPos answers it.
void SetCursorPosition(POINT screen);
// Top-level windows, front to back: the topmost band first.
std::vector<HWND> TopLevelWindows();
// The same without a copy, for a look that sends no message (so that no
// window comes or goes while it is read).
const std::vector<HWND>& TopLevelOrder();
void AddToZOrder(HWND hwnd);
void RemoveFromZOrder(HWND hwnd);
void SetTopmost(HWND hwnd, bool topmost);

// The message for an input event, with its target window; false when no
// window takes it (nothing under the cursor, or a disabled window).
bool TranslateInput(const InputEvent& event, MSG& msg);
// The character that TranslateMessage makes of a key, or 0.
char CharacterOfKey(UINT vk);
bool IsKeyDown(UINT vk);

// The window under a screen point: the deepest visible child of the
// frontmost visible top-level window there, or null.
HWND WindowAt(POINT screen);
POINT ClientOrigin(HWND hwnd);  // the client area's top-left in screen coordinates

// Whether `p` lies in `r`, right and bottom edges excluded.
bool Contains(const RECT& r, POINT p);
// The top-left for a width x height window at (x, y), moved left or up by as
// much as it would stick out of the desktop, its top-left kept on it first.
POINT KeepOnDesktop(int x, int y, int width, int height);
POINT KeepInside(const RECT& area, int x, int y, int width, int height);  // the same within `area`
// The monitors (desktop_change.cpp). The one that holds a screen point, else
// the desktop (the primary monitor).
RECT MonitorAt(POINT screen);
// The display's monitors changed: top-level windows with no pixel left on
// any are moved just inside the desktop.
void BringBackLostWindows();

// Capture, focus and activation forget a window that is being destroyed.
void ForgetInputWindow(HWND hwnd);
// A window that is hidden or destroyed gives up the activation, to its owner
// or the frontmost other window that can take it, or to none; the focus goes
// with it if it was inside.
void LoseActivation(HWND hwnd);

}  // namespace port::user
