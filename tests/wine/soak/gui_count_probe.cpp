// Counts the calling process's live GDI and USER objects, for platforms whose
// GetGuiResources is not implemented (Wine's returns 0). The soak driver
// loads this DLL into the clock's process and runs CountGuiObjects there as a
// remote thread, whose exit code is the count.
//
// Wine's GDI and USER handles keep their table index in the low 16 bits and
// accept a handle given by that index alone, so every possible object can be
// asked about: 65,536 questions for GDI. USER handles are even, and the odd
// value after one names the same object, so only the even ones are asked.
// Menus, icons and cursors of other processes are not visible from here.
// Windows are, and asking about each handle would cost the window server
// seconds, so they are enumerated instead and counted when this process owns
// them. The driver checks all of this on itself before it trusts a count
// (see ProbeIsTrustworthy in soak_driver.cpp).
#include <windows.h>

#include "gui_count_probe.h"

namespace {

HANDLE FromIndex(DWORD index) {
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(index));
}

// Stock objects are the system's, shared by every process, and are not part
// of a process's count (as GetGuiResources leaves them out).
bool IsStockObject(DWORD index) {
    for (int stock = WHITE_BRUSH; stock <= DC_PEN; ++stock) {
        HGDIOBJ object = GetStockObject(stock);
        if (object != NULL && (reinterpret_cast<UINT_PTR>(object) & 0xFFFF) == index) return true;
    }
    return false;
}

DWORD CountGdiObjects() {
    DWORD count = 0;
    for (DWORD index = 1; index <= 0xFFFF; ++index)
        if (GetObjectType(static_cast<HGDIOBJ>(FromIndex(index))) != 0 && !IsStockObject(index))
            ++count;
    return count;
}

bool IsOwnWindow(HWND hwnd) {
    DWORD process = 0;
    return GetWindowThreadProcessId(hwnd, &process) != 0 && process == GetCurrentProcessId();
}

BOOL CALLBACK CountOwnWindow(HWND hwnd, LPARAM count) {
    if (IsOwnWindow(hwnd)) ++*reinterpret_cast<DWORD*>(count);
    return TRUE;
}

// A window and all its descendants (EnumChildWindows goes down every level).
BOOL CALLBACK CountWindowTree(HWND hwnd, LPARAM count) {
    CountOwnWindow(hwnd, count);
    EnumChildWindows(hwnd, CountOwnWindow, count);
    return TRUE;
}

// Every window of the process: the top-level ones, shown or hidden, the
// message-only ones, and the children of both.
DWORD CountOwnWindows() {
    DWORD count = 0;
    EnumWindows(CountWindowTree, reinterpret_cast<LPARAM>(&count));
    for (HWND hwnd = FindWindowExA(HWND_MESSAGE, NULL, NULL, NULL); hwnd != NULL;
         hwnd = FindWindowExA(HWND_MESSAGE, hwnd, NULL, NULL))
        CountWindowTree(hwnd, reinterpret_cast<LPARAM>(&count));
    return count;
}

bool IsIconOrCursor(HICON hicon) {
    ICONINFO info{};
    if (!GetIconInfo(hicon, &info)) return false;
    // GetIconInfo hands back copies of the image's bitmaps: free them again.
    if (info.hbmMask != NULL) DeleteObject(info.hbmMask);
    if (info.hbmColor != NULL) DeleteObject(info.hbmColor);
    return true;
}

DWORD CountUserObjects() {
    DWORD count = CountOwnWindows();
    for (DWORD index = 2; index <= 0xFFFF; index += 2) {
        HANDLE handle = FromIndex(index);
        if (IsMenu(static_cast<HMENU>(handle)) || IsIconOrCursor(static_cast<HICON>(handle)))
            ++count;
    }
    return count;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI CountGuiObjects(LPVOID kind) {
    return reinterpret_cast<UINT_PTR>(kind) == kCountGdi ? CountGdiObjects() : CountUserObjects();
}
