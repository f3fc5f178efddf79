// Definitions of the process-wide state declared in globals.h.
#include "globals.h"

HINSTANCE g_hInst = NULL;
HWND g_hWnd = NULL;
HANDLE g_hMutex = NULL;
int g_bDispOnTop = 1;

HKEY g_hkeyApp = NULL;

HMENU g_hMenu = NULL;
NOTIFYICONDATA_V1 g_nid;

// On 32-bit Windows the record must be exactly the 88 bytes the shell expects.
typedef char NidSizeCheck[(sizeof(void*) != 4 || sizeof(NOTIFYICONDATA_V1) == 88) ? 1 : -1];
HICON g_hiconTray = NULL;
UINT g_uMsgTaskbarCreated = 0;

int g_bDragging = 0;
POINT g_ptDrag;

float g_sinTable[1024];

HBITMAP g_hBM = NULL;
HDC g_hDC = NULL;
HDC g_hdcFrame = NULL;
HBITMAP g_hbmFrame = NULL;
HPEN g_hpenHour = NULL;
HPEN g_hpenSec = NULL;
