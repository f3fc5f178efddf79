// Shell part of the host layer: notification-area icons. NOTIFYICONDATAA has
// its first layout (up to szTip), with this build's pointer size.
#pragma once

#include "base.h"

// The platform's own tag name, reserved or not.
typedef struct _NOTIFYICONDATAA {  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[64];
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);
