// The version dialog's procedure. Each opening fills the two texts anew from
// the fixed strings into one buffer of two 80-byte halves.
#include "versiondlg.h"

#include "../common/resource.h"
#include "../common/version.h"

static const char kVersionFormat[] = "Quorvane  Ver.%s (Build no.%s)";
static const char kVersion[] = QUORVANE_VERSION;
static const char kBuild[] = QUORVANE_BUILD;
// Short enough for one line of its control (140 dialog units) in the
// dialog's 9-point font; a longer notice is wrapped out of sight.
static const char kCopyright[] = QUORVANE_COPYRIGHT;
static const int kHalf = 80;

static void InitVersionDialog(HWND hDlg)
{
    // wsprintfA may write up to 1,024 bytes, so each line is formatted apart
    // and copied into its 80-byte half with the end kept inside it.
    char szLine[1024];
    char szText[2 * kHalf];
    wsprintfA(szLine, kVersionFormat, kVersion, kBuild);
    lstrcpynA(szText, szLine, kHalf);
    lstrcpynA(szText + kHalf, kCopyright, kHalf);
    SetWindowTextA(GetDlgItem(hDlg, IDC_APPNAME), szText);
    SetWindowTextA(GetDlgItem(hDlg, IDC_COPYRIGHT), szText + kHalf);
}

INT_PTR CALLBACK VersionDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        InitVersionDialog(hDlg);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(hDlg, 1);
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(hDlg, 1);
        return FALSE;
    default:
        return FALSE;
    }
}
