// The program's process-wide state. Each variable is made and released by the
// unit named beside it; see that unit's header for what it holds.
#ifndef QUORVANE_GLOBALS_H
#define QUORVANE_GLOBALS_H

#include <windows.h>
#include <shellapi.h>

// Start-up and shutdown (shell/startup).
extern HINSTANCE g_hInst;
extern HWND g_hWnd;  // null until CreateWindowExA returns
extern HANDLE g_hMutex;

// Always-on-top: 0 off, any other value on (read at start-up, switched by shell/tray).
extern int g_bDispOnTop;

// Settings store (settings/settings).
extern HKEY g_hkeyApp;

// The first layout of NOTIFYICONDATAA, which every shell accepts: the fields
// up to and including a 64-byte szTip, 88 bytes on 32-bit Windows.
typedef struct tagNOTIFYICONDATA_V1 {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[64];
} NOTIFYICONDATA_V1;

// Tray icon and popup menu (shell/tray).
extern HMENU g_hMenu;
extern NOTIFYICONDATA_V1 g_nid;
extern HICON g_hiconTray;
// The shell's "TaskbarCreated" message, 0 until registered (shell/tray).
extern UINT g_uMsgTaskbarCreated;

// Dragging (shell/drag).
extern int g_bDragging;
extern POINT g_ptDrag;

// Dial geometry (clockface/dial).
extern float g_sinTable[1024];

// Clock face renderer (clockface/face).
extern HBITMAP g_hBM;
extern HDC g_hDC;
extern HDC g_hdcFrame;
extern HBITMAP g_hbmFrame;
extern HPEN g_hpenHour;
extern HPEN g_hpenSec;

// The tray icon's callback message.
#define WM_TRAYNOTIFY (WM_APP + 100)

#endif
