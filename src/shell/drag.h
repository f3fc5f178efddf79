// Dragging the clock with the left button, held inside the desktop.
#ifndef QUORVANE_DRAG_H
#define QUORVANE_DRAG_H

#include <windows.h>

void OnLButtonDown(WPARAM keys, int x, int y);
void OnMouseMove(WPARAM keys, int x, int y);
void OnLButtonUp(WPARAM keys, int x, int y);

// The move rule alone: the window's new top-left corner after the cursor
// went from ptFrom to ptTo (screen coordinates), for the window rectangle
// rcWindow kept inside rcDesktop.
POINT CalcDragPosition(POINT ptFrom, POINT ptTo, const RECT* rcWindow, const RECT* rcDesktop);

#endif
