// Resource identifiers, shared by the program and res/quorvane.rc.
#ifndef QUORVANE_RESOURCE_H
#define QUORVANE_RESOURCE_H

#define IDD_VERSION 101
#define IDR_RBUTTONMENU 102
#define IDB_FRAME 103
#define IDI_TRAY 104

#define IDM_TOPMOST 40001
#define IDM_VERSION 40002
#define IDM_EXIT 40003

#define IDC_APPNAME 1000
#define IDC_COPYRIGHT 1001

#endif
