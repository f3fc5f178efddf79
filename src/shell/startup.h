// Start-up, the message loop and shutdown: the single-instance guard, the
// clock window and its class, and what WM_CREATE makes and WM_DESTROY frees.
#ifndef QUORVANE_STARTUP_H
#define QUORVANE_STARTUP_H

#include <windows.h>

// The entry routine of the GUI process; its result is the exit code. Only
// the instance is used. C linkage, as the runtime's start-up code calls it.
extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
                              int nCmdShow);

// 1 when the window is up and the message loop is to run, 0 when the
// program is to end at once (another copy runs, or the window failed).
int StartApp(void);

// 1 when the clock window exists and has been shown, 0 on failure.
int CreateMainWindow(HINSTANCE hInstance);

// Where the clock starts for the stored place (x, y): there, while any pixel
// of the nWidth x nHeight window lies on rcDesktop; otherwise the default
// place, 100 pixels left of the desktop's right edge and 50 above its bottom.
POINT CalcStartPosition(int x, int y, int nWidth, int nHeight, const RECT* rcDesktop);

// WM_CREATE: tray and menu, the timer, the face objects. Always 0.
LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA* cs);

// WM_DESTROY: stops the timer, removes tray and menu, saves the place and
// the always-on-top flag, frees the face objects.
void OnDestroy(void);

#endif
