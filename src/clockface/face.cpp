// The clock face renderer. Failures of the block copies and of the releases
// are reported through DebugMes; everything else simply leaves its object
// absent, and the operations that use it do nothing.
#include "face.h"

#include "../common/debugmes.h"
#include "../common/globals.h"
#include "../common/resource.h"
#include "dial.h"

static const int kFaceSize = 50;
static const int kCentre = 25;
static const COLORREF kHourColour = 0x00FFFFFF;    // white
static const COLORREF kSecondColour = 0x0000C8C8;  // RGB(200, 200, 0), dark yellow

void CreateFaceObjects(HWND hwnd)
{
    g_hpenHour = CreatePen(PS_SOLID, 1, kHourColour);
    g_hpenSec = CreatePen(PS_SOLID, 1, kSecondColour);

    HDC hdcWindow = GetDC(hwnd);
    g_hBM = CreateCompatibleBitmap(hdcWindow, kFaceSize, kFaceSize);
    if (g_hBM == NULL) {
        ReleaseDC(hwnd, hdcWindow);
        return;
    }
    g_hDC = CreateCompatibleDC(hdcWindow);
    g_hdcFrame = CreateCompatibleDC(hdcWindow);
    ReleaseDC(hwnd, hdcWindow);

    SelectObject(g_hDC, g_hBM);
    SelectObject(g_hDC, g_hpenHour);

    g_hbmFrame = LoadBitmapA(g_hInst, MAKEINTRESOURCEA(IDB_FRAME));
    if (g_hbmFrame != NULL) {
        SelectObject(g_hdcFrame, g_hbmFrame);
    }
}

// The two decimal digits of a field of the time text.
static int ReadTwoDigits(const char* szField)
{
    int nValue = 0;
    for (int i = 0; szField[i] >= '0' && szField[i] <= '9'; i++) {
        nValue = nValue * 10 + (szField[i] - '0');
    }
    return nValue;
}

static void DrawHand(HPEN hpen, POINT ptEnd)
{
    SelectObject(g_hDC, hpen);
    MoveToEx(g_hDC, kCentre, kCentre, NULL);
    LineTo(g_hDC, ptEnd.x, ptEnd.y);
}

void DrawClock(void)
{
    char szTime[9] = {0};
    char szHour[3] = {0};
    char szMinute[3] = {0};
    char szSecond[3] = {0};

    SYSTEMTIME st;
    GetLocalTime(&st);
    // The fields are always in range; "% 100" keeps the 8 characters bounded
    // even if they were not.
    wsprintfA(szTime, "%02d:%02d:%02d", st.wHour % 100, st.wMinute % 100, st.wSecond % 100);

    szHour[0] = szTime[0];
    szHour[1] = szTime[1];
    szMinute[0] = szTime[3];
    szMinute[1] = szTime[4];
    szSecond[0] = szTime[6];
    szSecond[1] = szTime[7];
    int nHours = ReadTwoDigits(szHour);
    int nMinutes = ReadTwoDigits(szMinute);
    int nSeconds = ReadTwoDigits(szSecond);
    if (nHours >= 12) {
        nHours -= 12;
    }

    POINT points[3];
    CalcHandPoints(nHours, nMinutes, nSeconds, points);

    if (!BitBlt(g_hDC, 0, 0, kFaceSize, kFaceSize, g_hdcFrame, 0, 0, SRCCOPY)) {
        DebugMes("BitBlt1 failed");
    }
    // Hour, minute, then second hand: the second hand lies on top.
    DrawHand(g_hpenHour, points[0]);
    DrawHand(g_hpenHour, points[1]);
    DrawHand(g_hpenSec, points[2]);

    HDC hdcWindow = GetDC(g_hWnd);
    if (!BitBlt(hdcWindow, 0, 0, kFaceSize, kFaceSize, g_hDC, 0, 0, SRCCOPY)) {
        DebugMes("BitBlt3 failed");
    }
    ReleaseDC(g_hWnd, hdcWindow);
}

void DeleteFaceObjects(void)
{
    // The device contexts go first, so that nothing is selected anywhere when
    // the objects they held are deleted.
    if (!DeleteDC(g_hDC)) {
        DebugMes("DeleteDC(g_hDC) failed");
    }
    if (!DeleteDC(g_hdcFrame)) {
        DebugMes("DeleteDC(g_hdcFrame) failed");
    }
    if (!DeleteObject(g_hBM)) {
        DebugMes("DeleteObject(g_hBM) failed");
    }
    if (!DeleteObject(g_hpenHour)) {
        DebugMes("DeleteObject(g_hpenHour) failed");
    }
    if (!DeleteObject(g_hpenSec)) {
        DebugMes("DeleteObject(g_hpenSec) failed");
    }
    DeleteObject(g_hbmFrame);
}
