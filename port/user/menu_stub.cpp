// Placeholder dialogs until the real ones land.
#include <windows.h>

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }
BOOL EndDialog(HWND, INT_PTR) { return FALSE; }
HWND GetDlgItem(HWND, int) { return nullptr; }
UINT GetDlgItemTextA(HWND, int, LPSTR, int) { return 0; }
