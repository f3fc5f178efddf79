// An owner of one notification icon for the status-tray tests: a hidden
// window whose icon changes on commands read from a FIFO ("tip TEXT",
// "icon SIDE", "delete", "add", "menu", "quit"), and which prints each
// callback message it gets with the cursor's place then, so that a test sees
// exactly what a click over the bus delivers. On "TaskbarCreated" it adds its
// icon again as a tray program does (NIM_MODIFY when the add is refused), and
// prints what each call answered. After "menu" its right click opens the
// program's menu, and a command chosen in it removes the icon and adds it
// again, as an owner that rebuilds its icon would. It runs on the real display and wait
// of the layer, the FIFO read as one of the wait's wake sources.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <windows.h>
#include <shellapi.h>

#include "common/resource.h"
#include "display/display.h"
#include "display/wake_sources.h"
#include "port/testing.h"

namespace {

constexpr UINT kCallback = WM_APP + 100;
HWND g_window = nullptr;
NOTIFYICONDATAA g_nid{};
int g_fifo = -1;
UINT g_taskbarCreated = 0;
std::string g_pending;
HMENU g_menu = nullptr;

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallback) {
        POINT at{};
        GetCursorPos(&at);
        std::printf("notify %u 0x%lx at %ld,%ld\n", static_cast<unsigned>(wParam),
                    static_cast<unsigned long>(lParam), static_cast<long>(at.x),
                    static_cast<long>(at.y));
        std::fflush(stdout);
        if (g_menu != nullptr && lParam == WM_RBUTTONUP)
            TrackPopupMenu(GetSubMenu(g_menu, 0), TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr);
        return 0;
    }
    if (message == WM_COMMAND) {
        std::printf("command %u\n", static_cast<unsigned>(LOWORD(wParam)));
        std::fflush(stdout);
        Shell_NotifyIconA(NIM_DELETE, &g_nid);
        g_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        Shell_NotifyIconA(NIM_ADD, &g_nid);
        return 0;
    }
    if (message == g_taskbarCreated && message != 0) {
        g_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        BOOL added = Shell_NotifyIconA(NIM_ADD, &g_nid);
        BOOL modified = added ? FALSE : Shell_NotifyIconA(NIM_MODIFY, &g_nid);
        std::printf("taskbar-created add=%d modify=%d\n", added, modified);
        std::fflush(stdout);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HICON Icon(int side) {
    return static_cast<HICON>(LoadImageA(port::testing::Instance(), MAKEINTRESOURCEA(IDI_TRAY),
                                         IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
}

void Command(const std::string& line) {
    if (line.rfind("tip ", 0) == 0) {
        g_nid.uFlags = NIF_TIP;
        lstrcpynA(g_nid.szTip, line.c_str() + 4, static_cast<int>(sizeof g_nid.szTip));
        Shell_NotifyIconA(NIM_MODIFY, &g_nid);
    } else if (line.rfind("icon ", 0) == 0) {
        g_nid.uFlags = NIF_ICON;
        g_nid.hIcon = Icon(std::atoi(line.c_str() + 5));
        Shell_NotifyIconA(NIM_MODIFY, &g_nid);
    } else if (line == "add") {
        g_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        Shell_NotifyIconA(NIM_ADD, &g_nid);
    } else if (line == "delete") {
        Shell_NotifyIconA(NIM_DELETE, &g_nid);
    } else if (line == "menu") {
        g_menu = LoadMenuA(port::testing::Instance(), MAKEINTRESOURCEA(IDR_RBUTTONMENU));
    } else if (line == "quit") {
        DestroyWindow(g_window);
    }
    std::printf("done %s\n", line.c_str());
    std::fflush(stdout);
}

void OnCommands() {
    char buffer[256];
    ssize_t n = read(g_fifo, buffer, sizeof buffer);
    if (n <= 0) return;
    g_pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = g_pending.find('\n')) != std::string::npos;) {
        std::string line = g_pending.substr(0, end);
        g_pending.erase(0, end + 1);
        Command(line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (const char* problem = port::display::SelectForProgram()) {
        std::fprintf(stderr, "tray_probe: %s\n", problem);
        return 1;
    }
    // Read and write, so that the FIFO never reads as closed between writers.
    g_fifo = open(argv[1], O_RDWR | O_NONBLOCK);
    if (g_fifo < 0 || !port::display::AddWakeSource(g_fifo, OnCommands)) return 1;
    g_taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    WNDCLASSA wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = port::testing::Instance();
    wc.lpszClassName = "TrayProbe";
    RegisterClassA(&wc);
    g_window = CreateWindowExA(WS_EX_TOOLWINDOW, "TrayProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr,
                               nullptr, port::testing::Instance(), nullptr);
    g_nid.cbSize = sizeof g_nid;
    g_nid.hWnd = g_window;
    g_nid.uID = 1;
    g_nid.uCallbackMessage = kCallback;
    g_nid.hIcon = Icon(16);
    lstrcpynA(g_nid.szTip, "Quorvane", static_cast<int>(sizeof g_nid.szTip));
    Command("add");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
