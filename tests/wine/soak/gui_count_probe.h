// What the GDI/USER counting probe DLL offers: one thread procedure whose
// argument says what to count and whose exit code is the count.
#pragma once

#include <windows.h>

const UINT_PTR kCountGdi = 0;
const UINT_PTR kCountUser = 1;

const char kCountGuiObjectsName[] = "CountGuiObjects";
typedef DWORD(WINAPI* CountGuiObjectsProc)(LPVOID kind);
