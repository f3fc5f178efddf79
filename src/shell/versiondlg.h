// The version dialog (resource 101): name, version, build and copyright.
#ifndef QUORVANE_VERSIONDLG_H
#define QUORVANE_VERSIONDLG_H

#include <windows.h>

INT_PTR CALLBACK VersionDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

#endif
