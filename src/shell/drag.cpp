// Window dragging. The window follows the cursor's travel since the last
// handled move, each axis clamped on its own to the desktop rectangle, the
// right and bottom edges winning when the window does not fit.
#include "drag.h"

#include "../common/globals.h"

void OnLButtonDown(WPARAM keys, int x, int y)
{
    (void)keys;
    SetCapture(g_hWnd);
    g_bDragging = 1;
    g_ptDrag.x = x;
    g_ptDrag.y = y;
    ClientToScreen(g_hWnd, &g_ptDrag);
}

// One axis of the rule, in 64 bits so that no sum can overflow: first the
// lower bound, then the upper one, which wins.
static LONG ClampAxis(LONG lStart, LONG lFrom, LONG lTo, LONG lLow, LONG lHigh, LONG lEnd)
{
    long long llSize = (long long)lEnd - lStart;
    long long llPos = (long long)lStart + ((long long)lTo - lFrom);
    if (llPos < lLow) {
        llPos = lLow;
    }
    if (llPos + llSize > lHigh) {
        llPos = (long long)lHigh - llSize;
    }
    // Only a window larger than any screen could leave the 32-bit range here.
    if (llPos < -2147483647LL - 1) {
        llPos = -2147483647LL - 1;
    }
    if (llPos > 2147483647LL) {
        llPos = 2147483647LL;
    }
    return (LONG)llPos;
}

POINT CalcDragPosition(POINT ptFrom, POINT ptTo, const RECT* rcWindow, const RECT* rcDesktop)
{
    POINT pt;
    pt.x = ClampAxis(rcWindow->left, ptFrom.x, ptTo.x, rcDesktop->left, rcDesktop->right,
                     rcWindow->right);
    pt.y = ClampAxis(rcWindow->top, ptFrom.y, ptTo.y, rcDesktop->top, rcDesktop->bottom,
                     rcWindow->bottom);
    return pt;
}

void OnMouseMove(WPARAM keys, int x, int y)
{
    (void)keys;
    if (!g_bDragging) {
        return;
    }
    POINT pt;
    pt.x = x;
    pt.y = y;
    ClientToScreen(g_hWnd, &pt);

    RECT rcWindow;
    RECT rcDesktop;
    GetWindowRect(g_hWnd, &rcWindow);
    GetWindowRect(GetDesktopWindow(), &rcDesktop);
    POINT ptNew = CalcDragPosition(g_ptDrag, pt, &rcWindow, &rcDesktop);
    MoveWindow(g_hWnd, ptNew.x, ptNew.y, rcWindow.right - rcWindow.left,
               rcWindow.bottom - rcWindow.top, TRUE);
    g_ptDrag = pt;
}

void OnLButtonUp(WPARAM keys, int x, int y)
{
    (void)keys;
    (void)x;
    (void)y;
    ReleaseCapture();
    g_bDragging = 0;
}
