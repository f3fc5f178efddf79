// Start-up, the message loop and shutdown.
#include "startup.h"

#include "../clockface/dial.h"
#include "../clockface/face.h"
#include "../common/debugmes.h"
#include "../common/globals.h"
#include "../settings/settings.h"
#include "tray.h"
#include "wndproc.h"

static const char kMutexName[] = "Quorvane";
static const char kClassName[] = "QuorvaneClass";
static const char kAppKeyPath[] = "Tessamor\\Quorvane";
static const char kSection[] = "Settings";
static const UINT_PTR kTimerId = 0;
static const UINT kTimerPeriod = 1000;
static const int kFaceSize = 50;
// The default place: the right edge 50 pixels left of the desktop's, the
// bottom edge on the desktop's.
static const int kDefaultFromRight = 100;
static const int kDefaultFromBottom = 50;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nCmdShow;  // the clock is always shown as it is

    g_hInst = hInstance;
    if (!StartApp()) {
        return 0;
    }
    MSG msg;
    msg.wParam = 0;
    // GetMessageA returns -1 only for bad arguments; the loop ends on it too.
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}

int StartApp(void)
{
    HANDLE hExisting = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kMutexName);
    if (hExisting != NULL) {
        CloseHandle(hExisting);
        return 0;
    }
    // Two copies started at the same instant can both pass the test above;
    // the one that finds the mutex already made ends like any second copy.
    g_hMutex = CreateMutexA(NULL, FALSE, kMutexName);
    if (g_hMutex != NULL && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(g_hMutex);
        g_hMutex = NULL;
        return 0;
    }

    InitSinTable();
    return CreateMainWindow(g_hInst) ? 1 : 0;
}

int CreateMainWindow(HINSTANCE hInstance)
{
    RECT rcDesktop;
    GetWindowRect(GetDesktopWindow(), &rcDesktop);

    RECT rc;
    SetRect(&rc, 0, 0, kFaceSize, kFaceSize);
    AdjustWindowRect(&rc, WS_POPUP, FALSE);
    int nWidth = rc.right - rc.left;
    int nHeight = rc.bottom - rc.top;

    OpenAppKey(kAppKeyPath);
    int x = GetSettingInt(kSection, "x", rcDesktop.right - kDefaultFromRight);
    int y = GetSettingInt(kSection, "y", rcDesktop.bottom - kDefaultFromBottom);
    POINT ptStart = CalcStartPosition(x, y, nWidth, nHeight, &rcDesktop);
    g_bDispOnTop = GetSettingInt(kSection, "bDispOnTop", 1);

    WNDCLASSA wc;
    wc.style = 0;
    wc.lpfnWndProc = MainWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = NULL;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) {
        return 0;
    }

    g_hWnd = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, NULL, WS_POPUP, ptStart.x, ptStart.y,
                             nWidth, nHeight, NULL, NULL, hInstance, NULL);
    if (g_hWnd == NULL) {
        return 0;
    }
    ShowWindow(g_hWnd, SW_SHOW);
    UpdateWindow(g_hWnd);
    return 1;
}

// In 64 bits, so that a stored edge near the ends of the range cannot
// overflow when the size is added.
static int IsAnyPixelOnDesktop(int x, int y, int nWidth, int nHeight, const RECT* rcDesktop)
{
    return (long long)x < rcDesktop->right && (long long)x + nWidth > rcDesktop->left &&
           (long long)y < rcDesktop->bottom && (long long)y + nHeight > rcDesktop->top;
}

POINT CalcStartPosition(int x, int y, int nWidth, int nHeight, const RECT* rcDesktop)
{
    POINT pt;
    pt.x = x;
    pt.y = y;
    // A place saved on a larger screen can leave the whole clock off this
    // one, where nothing could reach it to drag it back: it starts at the
    // default place then. A clock still partly on the desktop stays put.
    if (!IsAnyPixelOnDesktop(x, y, nWidth, nHeight, rcDesktop)) {
        pt.x = rcDesktop->right - kDefaultFromRight;
        pt.y = rcDesktop->bottom - kDefaultFromBottom;
    }
    return pt;
}

LRESULT OnCreate(HWND hwnd, const CREATESTRUCTA* cs)
{
    // g_hWnd is set only when CreateWindowExA returns: use the message's handle.
    InitTrayAndMenu(hwnd, cs->hInstance);
    SetTimer(hwnd, kTimerId, kTimerPeriod, NULL);
    CreateFaceObjects(hwnd);
    return 0;
}

void OnDestroy(void)
{
    if (!KillTimer(g_hWnd, kTimerId)) {
        DebugMes("KillTimer() failed");
    }
    RemoveTrayAndMenu();

    RECT rc;
    GetWindowRect(g_hWnd, &rc);
    SetSettingInt(kSection, "x", rc.left);
    SetSettingInt(kSection, "y", rc.top);
    SetSettingInt(kSection, "bDispOnTop", g_bDispOnTop);

    DeleteFaceObjects();
}
