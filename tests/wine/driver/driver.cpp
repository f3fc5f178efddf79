// The driver's commands: a flat table from name to routine. Numbers on the
// command line are decimal or 0x-prefixed hexadecimal.
#include "driver.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <shellapi.h>

namespace driver {

namespace {

const char kClockClass[] = "QuorvaneClass";
const char kSettingsKey[] = "Software\\Tessamor\\Quorvane\\Settings";
const char* const kValueNames[] = {"x", "y", "bDispOnTop"};

long Number(const char* text) {
    return std::strtol(text, nullptr, 0);
}

void PrintRect(const char* key, const RECT& rc) {
    Print(key, "%ld,%ld,%ld,%ld", rc.left, rc.top, rc.right, rc.bottom);
}

BOOL CALLBACK CountClass(HWND hwnd, LPARAM count) {
    char name[64];
    if (GetClassNameA(hwnd, name, sizeof(name)) && std::strcmp(name, kClockClass) == 0)
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

struct OwnedSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwned(HWND hwnd, LPARAM param) {
    OwnedSearch* search = reinterpret_cast<OwnedSearch*>(param);
    char name[64];
    if (GetWindow(hwnd, GW_OWNER) == search->owner && IsWindowVisible(hwnd) &&
        GetClassNameA(hwnd, name, sizeof(name)) && std::strcmp(name, "#32770") == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// --- Commands ------------------------------------------------------------------

int WaitWindow(char** argv) {
    return WaitFor(Number(argv[0]),
                   [] { return FindClock() != NULL && IsWindowVisible(FindClock()); })
               ? 0
               : 1;
}

int WaitGone(char** argv) {
    return WaitFor(Number(argv[0]), [] { return FindClock() == NULL; }) ? 0 : 1;
}

// What the window manager knows of the clock.
int Window(char**) {
    Print("count", "%d", CountClocks());
    HWND clock = FindClock();
    if (clock == NULL) return 1;
    Print("hwnd", "%p", static_cast<void*>(clock));
    char name[64] = "";
    GetClassNameA(clock, name, sizeof(name));
    Print("class", "%s", name);
    RECT rc, client, desktop;
    GetWindowRect(clock, &rc);
    GetClientRect(clock, &client);
    GetWindowRect(GetDesktopWindow(), &desktop);
    PrintRect("rect", rc);
    Print("size", "%ldx%ld", rc.right - rc.left, rc.bottom - rc.top);
    Print("client", "%ldx%ld", client.right, client.bottom);
    PrintRect("desktop", desktop);
    Print("screen", "%dx%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    LONG style = GetWindowLongA(clock, GWL_STYLE);
    LONG exstyle = GetWindowLongA(clock, GWL_EXSTYLE);
    Print("style", "0x%08lx", style);
    Print("exstyle", "0x%08lx", exstyle);
    Print("topmost", "%d", (exstyle & WS_EX_TOPMOST) ? 1 : 0);
    Print("visible", "%d", IsWindowVisible(clock) ? 1 : 0);
    Print("enabled", "%d", IsWindowEnabled(clock) ? 1 : 0);
    char title[64] = "";
    Print("title_length", "%d", GetWindowTextA(clock, title, sizeof(title)));
    HWND foreground = GetForegroundWindow();
    Print("foreground", "%d", foreground == clock ? 1 : 0);
    return 0;
}

int Send(char** argv) {
    HWND clock = FindClock();
    if (clock == NULL) return 1;
    LRESULT result = SendMessageA(clock, Number(argv[0]), Number(argv[1]), Number(argv[2]));
    Print("result", "%ld", static_cast<long>(result));
    return 0;
}

int Post(char** argv) {
    HWND clock = FindClock();
    if (clock == NULL) return 1;
    return PostMessageA(clock, Number(argv[0]), Number(argv[1]), Number(argv[2])) ? 0 : 1;
}

// The program's key and its values, as the registry holds them now.
int Registry(char**) {
    HKEY app = NULL, settings = NULL;
    Print("app_key", "%d",
          RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessamor\\Quorvane", 0, KEY_READ, &app) ==
              ERROR_SUCCESS);
    Print("settings_key", "%d",
          RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &settings) == ERROR_SUCCESS);
    for (const char* name : kValueNames) {
        DWORD type = 0, data = 0, size = sizeof(data);
        if (settings != NULL &&
            RegQueryValueExA(settings, name, NULL, &type, reinterpret_cast<BYTE*>(&data), &size) ==
                ERROR_SUCCESS)
            Print(name, "%lu:%ld", type, static_cast<long>(data));
        else
            Print(name, "absent");
    }
    if (settings != NULL) RegCloseKey(settings);
    if (app != NULL) RegCloseKey(app);
    return 0;
}

int RegistrySet(char** argv) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                        NULL) != ERROR_SUCCESS)
        return 1;
    DWORD data = static_cast<DWORD>(Number(argv[1]));
    LONG status =
        RegSetValueExA(key, argv[0], 0, REG_DWORD, reinterpret_cast<BYTE*>(&data), sizeof(data));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 0 : 1;
}

int Cursor(char** argv) {
    MouseTo(Number(argv[0]), Number(argv[1]));
    POINT pt;
    GetCursorPos(&pt);
    Print("cursor", "%ld,%ld", pt.x, pt.y);
    return 0;
}

// button left|right down|up
int Button(char** argv) {
    MouseButton(std::strcmp(argv[0], "right") == 0, std::strcmp(argv[1], "down") == 0);
    return 0;
}

// key VK down|up
int KeyCommand(char** argv) {
    Key(static_cast<WORD>(Number(argv[0])), std::strcmp(argv[1], "down") == 0);
    return 0;
}

// A drag as a hand does it: press at the client point (cx, cy), move the
// cursor through each screen point given, release. After every move it waits
// for the window to settle and prints where the cursor and the window are.
int Drag(char** argv) {
    HWND clock = FindClock();
    if (clock == NULL) return 1;
    RECT rc;
    GetWindowRect(clock, &rc);
    MouseTo(rc.left + Number(argv[0]), rc.top + Number(argv[1]));
    MouseButton(0, true);
    for (char** point = argv + 2; point[0] != nullptr && point[1] != nullptr; point += 2) {
        MouseTo(Number(point[0]), Number(point[1]));
        RECT last = {};
        GetWindowRect(clock, &last);
        // Settled: the same rectangle twice, 100 ms apart.
        WaitFor(2000, [&] {
            Sleep(100);
            RECT now;
            GetWindowRect(clock, &now);
            bool same = EqualRect(&now, &last);
            last = now;
            return same;
        });
        POINT pt;
        GetCursorPos(&pt);
        Print("step", "cursor=%ld,%ld window=%ld,%ld", pt.x, pt.y, last.left, last.top);
    }
    MouseButton(0, false);
    return 0;
}

// The popup menu: its top-left corner, and the check mark of the
// always-on-top command where the platform lets another process read it.
int Menu(char** argv) {
    if (!WaitFor(Number(argv[0]), [] { return FindPopupMenu() != NULL; })) return 1;
    Sleep(100);
    HWND menu = FindPopupMenu();
    RECT rc;
    GetWindowRect(menu, &rc);
    Print("menu", "%ld,%ld", rc.left, rc.top);
    // Another process cannot read the menu object itself, so the check mark
    // is read from the screen: the pixels in the first item's check column
    // that differ from the item's background.
    std::vector<DWORD> pixels;
    const int kColumn = 16, kTop = 2, kLeft = 2;
    if (CopyFromScreen(rc.left + kLeft, rc.top + kTop, kColumn, kColumn, &pixels)) {
        DWORD background = pixels[kColumn * kColumn / 2];
        int marked = 0;
        for (DWORD pixel : pixels) marked += pixel != background;
        Print("check_pixels", "%d", marked);
    }
    return 0;
}

int MenuGone(char** argv) {
    return WaitFor(Number(argv[0]), [] { return FindPopupMenu() == NULL; }) ? 0 : 1;
}

// Whether a control's text fits on one line of the control, measured in the
// dialog's font (the template's face and size, given; the font object itself
// belongs to the clock's process, so the same font is made here).
void PrintFits(const char* key, HWND dlg, int id, const wchar_t* face, int points) {
    HWND control = GetDlgItem(dlg, id);
    wchar_t text[128] = L"";
    GetWindowTextW(control, text, 128);
    HDC dc = GetDC(control);
    HFONT font = CreateDialogFont(dc, face, points);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(control, dc);
    RECT rc;
    GetClientRect(control, &rc);
    Print(key, "%d (%ld of %ld pixels)", size.cx <= rc.right ? 1 : 0, size.cx, rc.right);
}

// The version dialog as a user sees it; after the wait, the face and point
// size of its template's font when it is not the Japanese one.
int Dialog(char** argv) {
    wchar_t face[LF_FACESIZE] = L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF";  // MS P Gothic
    int points = 9;
    if (argv[1] != NULL && argv[2] != NULL) {
        MultiByteToWideChar(CP_ACP, 0, argv[1], -1, face, LF_FACESIZE);
        points = static_cast<int>(Number(argv[2]));
    }
    HWND clock = FindClock();
    if (clock == NULL || !WaitFor(Number(argv[0]), [&] { return FindOwnedDialog(clock) != NULL; }))
        return 1;
    Sleep(100);
    HWND dlg = FindOwnedDialog(clock);
    wchar_t caption[64] = L"";
    GetWindowTextW(dlg, caption, 64);
    Print("caption", "%s", Utf8(caption).c_str());
    char captionA[64] = "";
    GetWindowTextA(dlg, captionA, sizeof(captionA));
    Print("caption_a", "%s", AnsiToUtf8(captionA).c_str());
    char text[128] = "";
    GetDlgItemTextA(dlg, 1000, text, sizeof(text));
    Print("appname", "%s", text);
    GetDlgItemTextA(dlg, 1001, text, sizeof(text));
    Print("copyright", "%s", text);
    GetDlgItemTextA(dlg, 1, text, sizeof(text));
    Print("ok_text", "%s", text);
    PrintFits("appname_fits", dlg, 1000, face, points);
    PrintFits("copyright_fits", dlg, 1001, face, points);
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(dlg, NULL), &info);
    Print("focus", "%d", info.hwndFocus != NULL ? GetDlgCtrlID(info.hwndFocus) : -1);
    Print("owner_is_clock", "%d", GetWindow(dlg, GW_OWNER) == clock ? 1 : 0);
    Print("clock_enabled", "%d", IsWindowEnabled(clock) ? 1 : 0);
    RECT rc, client;
    GetWindowRect(dlg, &rc);
    GetClientRect(dlg, &client);
    PrintRect("dialog", rc);
    POINT origin = {0, 0};
    ClientToScreen(dlg, &origin);
    Print("dialog_client", "%ld,%ld", origin.x, origin.y);
    return 0;
}

int DialogGone(char** argv) {
    HWND clock = FindClock();
    return WaitFor(Number(argv[0]), [&] { return FindOwnedDialog(clock) == NULL; }) ? 0 : 1;
}

// Puts the dialog elsewhere, so that the clock below it can be seen.
int MoveDialog(char** argv) {
    HWND dlg = FindOwnedDialog(FindClock());
    if (dlg == NULL) return 1;
    return SetWindowPos(dlg, NULL, Number(argv[0]), Number(argv[1]), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
}

// Clicks the dialog's close button, found where the dialog itself says it
// is: the first point of the caption, from the right, that hits HTCLOSE.
int ClickClose(char**) {
    HWND dlg = FindOwnedDialog(FindClock());
    if (dlg == NULL) return 1;
    RECT rc;
    GetWindowRect(dlg, &rc);
    for (int y = rc.top + 1; y < rc.top + 40; ++y) {
        for (int x = rc.right - 1; x > rc.right - 60; --x) {
            if (SendMessageA(dlg, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                Print("close_button", "%d,%d", x - 2, y + 2);
                // A little inside the button's top-right corner.
                MouseTo(x - 3, y + 3);
                MouseButton(0, true);
                MouseButton(0, false);
                return 0;
            }
        }
    }
    return 1;
}

BOOL CALLBACK ListOne(HWND hwnd, LPARAM) {
    char name[64] = "";
    GetClassNameA(hwnd, name, sizeof(name));
    RECT rc;
    GetWindowRect(hwnd, &rc);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    Print("window", "%p class=%s visible=%d rect=%ld,%ld,%ld,%ld owner=%p pid=%lu",
          static_cast<void*>(hwnd), name, IsWindowVisible(hwnd) ? 1 : 0, rc.left, rc.top, rc.right,
          rc.bottom, static_cast<void*>(GetWindow(hwnd, GW_OWNER)), pid);
    return TRUE;
}

// Every top-level window, for the harness's report of a failure.
int List(char**) {
    EnumWindows(ListOne, 0);
    return 0;
}

int Capture(char** argv) {
    return CaptureFace(argv[0] != nullptr && std::strcmp(argv[0], "redraw") == 0);
}

// The notification area as Wine shows it with no tray host on the display:
// a small window of its own, shown while it holds an icon. The icon is
// found by its pixels, as the bounding box of what differs from the
// window's background; its centre is where a user would click.
int Tray(char**) {
    HWND tray = FindWindowA("__winex11_standalone_tray", NULL);
    Print("tray_visible", "%d", tray != NULL && IsWindowVisible(tray) ? 1 : 0);
    if (tray == NULL || !IsWindowVisible(tray)) return 0;
    RECT client;
    GetClientRect(tray, &client);
    POINT origin = {0, 0};
    ClientToScreen(tray, &origin);
    std::vector<DWORD> pixels;
    if (!CopyFromScreen(origin.x, origin.y, client.right, client.bottom, &pixels)) return 1;
    DWORD background = pixels[pixels.size() - 1];
    int left = client.right, top = client.bottom, right = -1, bottom = -1;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (pixels[static_cast<size_t>(y) * client.right + x] != background) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
    if (right < 0) return 1;
    Print("icon", "%ld,%ld", origin.x + (left + right) / 2, origin.y + (top + bottom) / 2);
    Print("icon_size", "%dx%d", right - left + 1, bottom - top + 1);
    return 0;
}

// A shell that restarts: the one that ended took the clock's icon with it
// (with "lost"; the platform's tray forgets it as a dead shell's does), and
// the new one tells every top-level window that it has started, as the
// shell broadcasts "TaskbarCreated".
int ShellRestart(char** argv) {
    HWND clock = FindClock();
    if (clock == NULL) return 1;
    if (argv[0] != nullptr && std::strcmp(argv[0], "lost") == 0) {
        NOTIFYICONDATAA nid = {};
        nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
        nid.hWnd = clock;
        nid.uID = 1;
        Print("deleted", "%d", Shell_NotifyIconA(NIM_DELETE, &nid) ? 1 : 0);
    }
    UINT message = RegisterWindowMessageA("TaskbarCreated");
    Print("broadcast", "%d", message != 0 && PostMessageA(HWND_BROADCAST, message, 0, 0) ? 1 : 0);
    return 0;
}

// Which of the menu and the dialog an exe carries among its resources.
int Resources(char** argv) {
    HMODULE module = LoadLibraryExA(argv[0], NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) return 1;
    Print("menu", "%d",
          FindResourceA(module, MAKEINTRESOURCEA(102), MAKEINTRESOURCEA(4)) != NULL);  // RT_MENU
    Print("dialog", "%d",
          FindResourceA(module, MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(5)) != NULL);  // RT_DIALOG
    FreeLibrary(module);
    return 0;
}

int ScreenshotCommand(char** argv) {
    return Screenshot(argv[0]);
}

int Lines(char**) {
    return PrintLines();
}

struct Command {
    const char* name;
    int arguments;  // at least
    int (*run)(char** argv);
    const char* usage;
};

const Command kCommands[] = {
    {"wait-window", 1, WaitWindow, "MS: until the clock is shown"},
    {"wait-gone", 1, WaitGone, "MS: until no clock window is left"},
    {"window", 0, Window, ": class, rectangle, styles, band"},
    {"send", 3, Send, "MSG WPARAM LPARAM: SendMessageA to the clock"},
    {"post", 3, Post, "MSG WPARAM LPARAM: PostMessageA to the clock"},
    {"reg", 0, Registry, ": the program's key and values"},
    {"reg-set", 2, RegistrySet, "NAME VALUE: store a REG_DWORD setting"},
    {"cursor", 2, Cursor, "X Y: move the cursor (SendInput)"},
    {"button", 2, Button, "left|right down|up (SendInput)"},
    {"key", 2, KeyCommand, "VK down|up (SendInput)"},
    {"drag", 2, Drag,
     "CX CY [X Y]...: press at a client point, move through screen points, release"},
    {"menu", 1, Menu, "MS: until a popup menu shows"},
    {"menu-gone", 1, MenuGone, "MS: until no popup menu shows"},
    {"menu-texts", 1, MenuTexts, "LABEL...: whether the open popup menu shows each label"},
    {"dialog", 1, Dialog, "MS [FACE POINTS]: until the clock owns a dialog"},
    {"dialog-gone", 1, DialogGone, "MS: until the clock owns no dialog"},
    {"move-dialog", 2, MoveDialog, "X Y: move the dialog"},
    {"click-close", 0, ClickClose, ": click the dialog's close button"},
    {"list", 0, List, ": every top-level window"},
    {"tray", 0, Tray, ": the notification area and the icon in it"},
    {"shell-restart", 0, ShellRestart, "[lost]: a new shell's TaskbarCreated, the icon lost first"},
    {"resources", 1, Resources, "EXE: whether it carries the menu and the dialog"},
    {"version", 1, VersionInfo, "EXE: its version information (GetFileVersionInfoA)"},
    {"resource-list", 1, ResourceList, "EXE: each resource with its size and hash"},
    {"manifest", 2, Manifest, "EXE PATH: its manifest resource, written to PATH"},
    {"installer-page", 4, InstallerPage,
     "MS SKIP FACE POINTS: the installer's next page, and whether its texts fit"},
    {"screenshot", 1, ScreenshotCommand, "PATH: the screen as a .bmp file"},
    {"lines", 0, Lines, ": the platform's pixels of every line a hand can draw"},
    {"capture", 0, Capture, "[redraw]: the face's pixels with their time"},
};

}  // namespace

HWND FindClock() {
    return FindWindowA(kClockClass, NULL);
}

int CountClocks() {
    int count = 0;
    EnumWindows(CountClass, reinterpret_cast<LPARAM>(&count));
    return count;
}

HWND FindPopupMenu() {
    HWND menu = FindWindowA("#32768", NULL);
    return menu != NULL && IsWindowVisible(menu) ? menu : NULL;
}

HWND FindOwnedDialog(HWND owner) {
    OwnedSearch search = {owner, NULL};
    if (owner != NULL) EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Print(const char* key, const char* format, ...) {
    std::printf("%s=", key);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

std::string Utf8(const wchar_t* text) {
    char out[256] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof(out), NULL, NULL);
    return out;
}

std::string AnsiToUtf8(const char* text) {
    wchar_t wide[128] = L"";
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 128);
    return Utf8(wide);
}

HFONT CreateDialogFont(HDC dc, const wchar_t* face, int points) {
    LOGFONTW lf = {};
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

}  // namespace driver

int main(int argc, char** argv) {
    using namespace driver;
    if (argc >= 2) {
        for (const Command& command : kCommands) {
            if (std::strcmp(argv[1], command.name) == 0 && argc - 2 >= command.arguments)
                return command.run(argv + 2);
        }
    }
    std::fprintf(stderr, "usage: wine_driver COMMAND ...\n");
    for (const Command& command : kCommands)
        std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
    return 2;
}
