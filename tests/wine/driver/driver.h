// The Wine test driver: a console program of ours that looks at the running
// clock from outside, through ordinary Win32 calls, the way another program
// or Windows itself sees it. Each command prints "key=value" lines for the
// harness (tests/wine/run.sh) and exits 0, or 1 when what it waited for
// never came.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

// --- Windows -----------------------------------------------------------------

// The clock window, or null.
HWND FindClock();
// How many top-level windows of the clock's class exist.
int CountClocks();
// Polls `ready` every 20 ms until it returns true or `ms` milliseconds pass.
template <typename F>
bool WaitFor(DWORD ms, F ready) {
    DWORD start = GetTickCount();
    for (;;) {
        if (ready()) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(20);
    }
}
// The visible popup menu window, or null.
HWND FindPopupMenu();
// The dialog owned by `owner`, or null.
HWND FindOwnedDialog(HWND owner);

// --- Input (SendInput) -------------------------------------------------------

// Moves the cursor to the screen pixel (x, y) as absolute mouse input.
void MouseTo(int x, int y);
// button: 0 left, 1 right.
void MouseButton(int button, bool down);
void Key(WORD vk, bool down);

// --- Output ------------------------------------------------------------------

void Print(const char* key, const char* format, ...);
// UTF-16 text as UTF-8, for the harness to compare.
std::string Utf8(const wchar_t* text);
// Text in the ANSI code page as UTF-8.
std::string AnsiToUtf8(const char* text);

// --- The screen -------------------------------------------------------------

// The font a dialog of that face and point size draws with on this DC;
// the caller deletes it.
HFONT CreateDialogFont(HDC dc, const wchar_t* face, int points);

// A 32-bit top-down DIB section of width x height, its pixels at *bits.
HBITMAP CreatePictureDib(HDC dc, int width, int height, void** bits);
// Copies a rectangle of the screen into `pixels` (width x height, top row
// first) as 0x00RRGGBB.
bool CopyFromScreen(int left, int top, int width, int height, std::vector<DWORD>* pixels);

// --- Commands ----------------------------------------------------------------

// The face's 50 x 50 pixels as the screen shows them, with the local time of
// the capture; `redraw` makes the clock draw itself first (a WM_TIMER sent).
int CaptureFace(bool redraw);
// The whole screen, written as a .bmp file.
int Screenshot(const char* path);
// Every line from (25, 25) that a hand can draw, as the platform draws it.
int PrintLines();
// An exe's version information, its resources, and its manifest written to
// a file; the installer's page and whether its texts fit (release.cpp).
int VersionInfo(char** argv);
int ResourceList(char** argv);
int Manifest(char** argv);
int InstallerPage(char** argv);
// For each label of the null-terminated list, whether the open popup menu
// shows it ("labelN=1").
int MenuTexts(char** labels);

}  // namespace driver
