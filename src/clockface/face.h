// The clock face renderer: its drawing objects and the redraw.
//
// CreateFaceObjects makes two pens, the 50 x 50 back buffer with its memory
// DC, and a memory DC holding the frame picture (bitmap 103). DrawClock
// composes the face in the back buffer and copies it to g_hWnd in one block.
// DeleteFaceObjects frees all of it, each DC before the objects it holds.
#ifndef QUORVANE_FACE_H
#define QUORVANE_FACE_H

#include <windows.h>

// Called once, from WM_CREATE, with the window being created.
void CreateFaceObjects(HWND hwnd);

// Called for every WM_TIMER and WM_PAINT, once g_hWnd is set.
void DrawClock(void);

// Called once, from WM_DESTROY.
void DeleteFaceObjects(void);

#endif
