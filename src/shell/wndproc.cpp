// The main window procedure: a flat table from message to handler.
#include "wndproc.h"

#include "../clockface/face.h"
#include "../common/globals.h"
#include "drag.h"
#include "startup.h"
#include "tray.h"

// Mouse coordinates: the low and high 16 bits of lParam, signed, so that a
// captured cursor left of or above the clock gives negative values.
static int MouseX(LPARAM lParam)
{
    return (int)(short)LOWORD(lParam);
}

static int MouseY(LPARAM lParam)
{
    return (int)(short)HIWORD(lParam);
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A registered message has no constant to switch on.
    if (msg == g_uMsgTaskbarCreated && g_uMsgTaskbarCreated != 0) {
        OnTaskbarCreated();
        return 0;
    }
    switch (msg) {
    case WM_CREATE:
        return OnCreate(hwnd, (const CREATESTRUCTA*)lParam);
    case WM_DESTROY:
        OnDestroy();
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        DrawClock();
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_QUERYENDSESSION:
        // Close and save now, before the outcome of the query is known.
        SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
        return 0;
    case WM_KEYUP:
        OnKeyUp(wParam, lParam);
        return 0;
    case WM_COMMAND:
        OnCommand(wParam);
        return 0;
    case WM_TIMER:
        DrawClock();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, MouseX(lParam), MouseY(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, MouseX(lParam), MouseY(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(wParam, MouseX(lParam), MouseY(lParam));
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(wParam, MouseX(lParam), MouseY(lParam));
        return 0;
    case WM_TRAYNOTIFY:
        OnTrayNotify(wParam, lParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}
