// Tray icon and popup menu.
#include "tray.h"

#include <shellapi.h>
#include <string.h>

#include "../common/globals.h"
#include "../common/resource.h"
#include "versiondlg.h"

static const UINT kTrayIconId = 1;
static const int kTrayIconSize = 16;

void InitTrayAndMenu(HWND hwnd, HINSTANCE hInstance)
{
    // A shell that starts (again, after it ended) tells every top-level
    // window so with this message; its notification area knows no icons.
    g_uMsgTaskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    g_hMenu = LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_RBUTTONMENU));
    CheckMenuItem(g_hMenu, IDM_TOPMOST, g_bDispOnTop ? MF_CHECKED : MF_UNCHECKED);
    g_hiconTray = (HICON)LoadImageA(hInstance, MAKEINTRESOURCEA(IDI_TRAY), IMAGE_ICON,
                                    kTrayIconSize, kTrayIconSize, LR_DEFAULTCOLOR);

    memset(&g_nid, 0, sizeof(g_nid));
    g_nid.cbSize = (DWORD)sizeof(g_nid);
    g_nid.hWnd = hwnd;
    g_nid.uID = kTrayIconId;
    g_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    g_nid.uCallbackMessage = WM_TRAYNOTIFY;
    // The tip is a fixed text that fits szTip; lstrcpynA keeps it bounded.
    lstrcpynA(g_nid.szTip, "Quorvane", (int)sizeof(g_nid.szTip));
    g_nid.hIcon = g_hiconTray;
    Shell_NotifyIconA(NIM_ADD, (PNOTIFYICONDATAA)&g_nid);

    if (g_bDispOnTop) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
}

void RemoveTrayAndMenu(void)
{
    DestroyMenu(g_hMenu);
    Shell_NotifyIconA(NIM_DELETE, (PNOTIFYICONDATAA)&g_nid);
}

void OnTaskbarCreated(void)
{
    // A shell that kept the icon refuses to add it twice: it is brought up
    // to date instead.
    if (!Shell_NotifyIconA(NIM_ADD, (PNOTIFYICONDATAA)&g_nid)) {
        Shell_NotifyIconA(NIM_MODIFY, (PNOTIFYICONDATAA)&g_nid);
    }
}

void OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kTrayIconId || lParam != WM_RBUTTONUP) {
        return;
    }
    POINT pt;
    GetCursorPos(&pt);
    SetForegroundWindow(g_hWnd);
    TrackPopupMenu(GetSubMenu(g_hMenu, 0), TPM_RIGHTBUTTON, pt.x, pt.y, 0, g_hWnd, NULL);
}

void ShowPopupMenu(int x, int y)
{
    POINT pt;
    pt.x = x;
    pt.y = y;
    ClientToScreen(g_hWnd, &pt);
    TrackPopupMenu(GetSubMenu(g_hMenu, 0), TPM_RIGHTBUTTON, pt.x, pt.y, 0, g_hWnd, NULL);
}

void OnRButtonUp(WPARAM keys, int x, int y)
{
    (void)keys;
    ShowPopupMenu(x, y);
}

void OnKeyUp(WPARAM vk, LPARAM keyData)
{
    (void)keyData;
    if (vk == VK_APPS) {
        ShowPopupMenu(0, 0);
    }
}

void OnCommand(WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDM_TOPMOST:
        ToggleTopmost();
        break;
    case IDM_VERSION:
        DialogBoxParamA(g_hInst, MAKEINTRESOURCEA(IDD_VERSION), g_hWnd, VersionDlgProc, 0);
        break;
    case IDM_EXIT:
        SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void ToggleTopmost(void)
{
    if (g_bDispOnTop) {
        SetWindowPos(g_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        CheckMenuItem(g_hMenu, IDM_TOPMOST, MF_UNCHECKED);
        g_bDispOnTop = 0;
    } else {
        g_bDispOnTop = 1;
        SetWindowPos(g_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        CheckMenuItem(g_hMenu, IDM_TOPMOST, MF_CHECKED);
    }
}
