// The clock window's procedure: routes each message to its handler.
#ifndef QUORVANE_WNDPROC_H
#define QUORVANE_WNDPROC_H

#include <windows.h>

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

#endif
