// Placeholder menus, dialogs and tray icons until the real ones land.
#include <windows.h>
#include <shellapi.h>

HMENU LoadMenuA(HINSTANCE, LPCSTR) { return nullptr; }
HMENU GetSubMenu(HMENU, int) { return nullptr; }
DWORD CheckMenuItem(HMENU, UINT, UINT) { return static_cast<DWORD>(-1); }
BOOL DestroyMenu(HMENU) { return FALSE; }
BOOL TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const RECT*) { return FALSE; }
HANDLE LoadImageA(HINSTANCE, LPCSTR, UINT, int, int, UINT) { return nullptr; }
BOOL Shell_NotifyIconA(DWORD, PNOTIFYICONDATAA) { return FALSE; }
