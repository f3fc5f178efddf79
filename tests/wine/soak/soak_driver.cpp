// The Windows build's soak under Wine, driven from outside: starts
// Quorvane.exe, and for the given time keeps it busy - timer messages far
// faster than its own timer, exposes, drags and popup menus, all posted or
// done from this process as another program could - while sampling the clock
// process's GDI and USER object counts and its memory. Then closes it and
// compares the last sample with the one taken once it had settled.
//
// The counts come from GetGuiResources where the platform implements it.
// Where it does not (Wine), gui_count_probe.dll, found beside this program, is
// loaded into the clock's process and counts there; it is trusted only after
// it has counted objects made and freed here correctly.
//
// Usage: soak_driver.exe <Quorvane.exe> [seconds] [seconds between samples]
// Exit code 0 when everything it measured stayed flat, 1 when something grew
// or the clock misbehaved, 2 when the clock could not be started or found, or
// the object counts could not be measured.
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gui_count_probe.h"

namespace {

const UINT kTrayNotify = WM_APP + 100;
const UINT kTrayRightUp = WM_RBUTTONUP;

// A counting probe loaded into a process: where its procedure lives there.
struct Probe {
    HANDLE process;
    LPTHREAD_START_ROUTINE count;  // null when there is none
};

// Runs proc(arg) as a thread of the process; its exit code is the result.
bool RunRemote(HANDLE process, LPTHREAD_START_ROUTINE proc, LPVOID arg, DWORD& result) {
    HANDLE thread = CreateRemoteThread(process, NULL, 0, proc, arg, 0, NULL);
    if (thread == NULL) return false;
    bool ended =
        WaitForSingleObject(thread, 120000) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &result);
    CloseHandle(thread);
    return ended;
}

// Loads the probe into the process by a remote LoadLibraryA, whose exit code
// is the module's handle there: the procedure sits at the same offset from it
// as here. kernel32 is at one address in every process of a session.
Probe LoadProbe(HANDLE process, const char* dllPath, HMODULE local) {
    Probe probe{process, NULL};
    const SIZE_T size = strlen(dllPath) + 1;
    LPVOID remotePath =
        VirtualAllocEx(process, NULL, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remotePath == NULL) return probe;
    auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
    DWORD remoteModule = 0;
    if (!WriteProcessMemory(process, remotePath, dllPath, size, NULL) ||
        !RunRemote(process, loadLibrary, remotePath, remoteModule))
        remoteModule = 0;
    VirtualFreeEx(process, remotePath, 0, MEM_RELEASE);
    FARPROC localCount = GetProcAddress(local, kCountGuiObjectsName);
    if (remoteModule == 0 || localCount == NULL) return probe;
    const UINT_PTR offset =
        reinterpret_cast<UINT_PTR>(localCount) - reinterpret_cast<UINT_PTR>(local);
    probe.count =
        reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<UINT_PTR>(remoteModule) + offset);
    return probe;
}

// A paint in progress holds a window DC for a moment; the fewest of three
// counts leaves such passing objects out. False when a count failed.
bool FewestOfThree(const Probe& probe, UINT_PTR kind, DWORD& fewest) {
    fewest = MAXDWORD;
    for (int i = 0; i < 3; ++i) {
        DWORD n = 0;
        if (!RunRemote(probe.process, probe.count, reinterpret_cast<LPVOID>(kind), n)) return false;
        if (n < fewest) fewest = n;
    }
    return true;
}

HWND MakeHiddenWindow() {
    return CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL,
                           NULL);
}

// Makes one object of every kind the clock holds, and frees them again: three
// pens, two memory DCs and a bitmap (GDI), a window, a menu and an icon
// (USER). A monochrome icon keeps its image as one bitmap of its own, which
// counts as a GDI object of the process too.
struct TrialObjects {
    static const DWORD kGdi = 6 + 1, kUser = 3;
    HPEN pens[3];
    HDC memory[2];
    HBITMAP bitmap;
    HWND window;
    HMENU menu;
    HICON icon;

    void Make() {
        HDC screen = GetDC(NULL);
        pens[0] = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        pens[1] = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
        pens[2] = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
        memory[0] = CreateCompatibleDC(screen);
        memory[1] = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 50, 50);
        ReleaseDC(NULL, screen);
        window = MakeHiddenWindow();
        menu = CreatePopupMenu();
        BYTE andMask[32] = {}, xorMask[32] = {};
        icon = CreateIcon(NULL, 16, 16, 1, 1, andMask, xorMask);
    }
    void Free() {
        for (HPEN pen : pens) DeleteObject(pen);
        for (HDC dc : memory) DeleteDC(dc);
        DeleteObject(bitmap);
        DestroyWindow(window);
        DestroyMenu(menu);
        DestroyIcon(icon);
    }
};

// Whether the probe counts right on this platform: objects of the kinds the
// clock holds are made and freed here, and the counts must follow exactly.
// The first round only warms up: a process's first window brings the
// platform's own hidden windows and DCs with it, and some stay. While any
// top-level window lives the platform keeps one hidden window of its own
// beside it, so one stays open for the whole check.
bool ProbeIsTrustworthy(CountGuiObjectsProc count) {
    LPVOID gdi = reinterpret_cast<LPVOID>(kCountGdi), user = reinterpret_cast<LPVOID>(kCountUser);
    HWND anchor = MakeHiddenWindow();
    TrialObjects trial{};
    trial.Make();
    trial.Free();

    const DWORD gdiBefore = count(gdi), userBefore = count(user);
    trial.Make();
    const DWORD gdiWith = count(gdi), userWith = count(user);
    trial.Free();
    const DWORD gdiAfter = count(gdi), userAfter = count(user);
    DestroyWindow(anchor);

    printf("wine-soak: probe check: GDI %lu -> %lu -> %lu, USER %lu -> %lu -> %lu\n", gdiBefore,
           gdiWith, gdiAfter, userBefore, userWith, userAfter);
    return gdiWith == gdiBefore + TrialObjects::kGdi && gdiAfter == gdiBefore &&
           userWith == userBefore + TrialObjects::kUser && userAfter == userBefore;
}

struct Sample {
    bool counted;  // false when the object counts could not be read
    DWORD gdi, user;
    SIZE_T workingSet, privateBytes;
};

// How the counts are read: from the platform, or from the probe.
struct Counter {
    bool platform;
    Probe probe;
};

Sample Measure(const Counter& counter, HANDLE process) {
    Sample s{};
    if (counter.platform) {
        s.gdi = GetGuiResources(process, GR_GDIOBJECTS);
        s.user = GetGuiResources(process, GR_USEROBJECTS);
        s.counted = true;
    } else {
        s.counted = FewestOfThree(counter.probe, kCountGdi, s.gdi) &&
                    FewestOfThree(counter.probe, kCountUser, s.user);
    }
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(process, &pmc, sizeof pmc)) {
        s.workingSet = pmc.WorkingSetSize;
        s.privateBytes = pmc.PagefileUsage;
    }
    return s;
}

void Print(const char* when, DWORD seconds, const Sample& s) {
    if (s.counted)
        printf("wine-soak: %s %5lus: GDI objects %lu, USER objects %lu, ", when, seconds, s.gdi,
               s.user);
    else
        printf("wine-soak: %s %5lus: GDI and USER objects NOT COUNTED, ", when, seconds);
    printf("working set %lu KiB, private %lu KiB\n", (unsigned long)(s.workingSet / 1024),
           (unsigned long)(s.privateBytes / 1024));
    fflush(stdout);
}

bool PlatformCountsObjects() {
    SetLastError(0);
    DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    return !(gdi == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED);
}

// The probe DLL's path: beside this program.
bool ProbePath(char* path, DWORD size) {
    DWORD n = GetModuleFileNameA(NULL, path, size);
    if (n == 0 || n >= size) return false;
    char* slash = strrchr(path, '\\');
    const char name[] = "gui_count_probe.dll";
    size_t dir = slash != NULL ? static_cast<size_t>(slash - path) + 1 : 0;
    if (dir + sizeof name > size) return false;
    memcpy(path + dir, name, sizeof name);
    return true;
}

// What the rounds did and saw happen: timer messages posted, the clock moved
// by a drag, its popup open.
struct Seen {
    DWORD timers, moves, popups;
};

// One round of what a busy desktop does to the clock, about 100 ms long.
void Exercise(HWND clock, DWORD round, Seen& seen) {
    RECT before{};
    GetWindowRect(clock, &before);
    for (int i = 0; i < 50; ++i) seen.timers += PostMessageA(clock, WM_TIMER, 0, 0) ? 1 : 0;
    if (round % 5 == 0) InvalidateRect(clock, NULL, TRUE);
    if (round % 20 == 0) {
        // A drag by posted mouse messages: press, a few moves, release.
        PostMessageA(clock, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 25));
        for (int step = 1; step <= 4; ++step) {
            int dx = (round / 20) % 2 == 0 ? 3 * step : -3 * step;
            PostMessageA(clock, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(25 + dx, 25 + step));
        }
        PostMessageA(clock, WM_LBUTTONUP, 0, MAKELPARAM(25, 25));
    }
    if (round % 50 == 10) PostMessageA(clock, kTrayNotify, 1, kTrayRightUp);  // opens the popup
    Sleep(100);
    RECT after{};
    GetWindowRect(clock, &after);
    if (after.left != before.left || after.top != before.top) ++seen.moves;
    if (round % 50 == 10) {
        if (FindWindowA("#32768", NULL) != NULL) ++seen.popups;  // the class of popup menus
        // The open menu takes the thread's keyboard: Esc closes it.
        PostMessageA(clock, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageA(clock, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        PostMessageA(clock, WM_CANCELMODE, 0, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: soak_driver <Quorvane.exe> [seconds] [seconds between samples]\n");
        return 2;
    }
    const DWORD total = argc > 2 ? strtoul(argv[2], NULL, 10) : 600;
    DWORD every = argc > 3 ? strtoul(argv[3], NULL, 10) : 30;
    if (every == 0) every = 30;
    // The first minute lets the platform's own caches fill; a short run
    // settles for its first third.
    const DWORD settled = total >= 180 ? 60 : total / 3;

    Counter counter{PlatformCountsObjects(), {NULL, NULL}};
    char probePath[MAX_PATH];
    HMODULE probeHere = NULL;
    if (!counter.platform) {
        printf("wine-soak: GetGuiResources is not implemented here; counting with the probe\n");
        probeHere = ProbePath(probePath, sizeof probePath) ? LoadLibraryA(probePath) : NULL;
        auto count = probeHere != NULL
                         ? reinterpret_cast<CountGuiObjectsProc>(reinterpret_cast<void*>(
                               GetProcAddress(probeHere, kCountGuiObjectsName)))
                         : NULL;
        if (count == NULL || !ProbeIsTrustworthy(count)) {
            fprintf(stderr,
                    "wine-soak: the GDI and USER objects cannot be counted on this platform\n");
            return 2;
        }
    }

    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(argv[1], NULL, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        fprintf(stderr, "wine-soak: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    WaitForInputIdle(pi.hProcess, 10000);
    HWND clock = NULL;
    for (int i = 0; i < 300 && clock == NULL; ++i, Sleep(100))
        clock = FindWindowA("QuorvaneClass", NULL);
    if (clock == NULL) {
        fprintf(stderr, "wine-soak: the clock window did not appear\n");
        TerminateProcess(pi.hProcess, 2);
        return 2;
    }
    if (!counter.platform) {
        counter.probe = LoadProbe(pi.hProcess, probePath, probeHere);
        if (counter.probe.count == NULL) {
            fprintf(stderr, "wine-soak: the probe could not be loaded into the clock (error %lu)\n",
                    GetLastError());
            TerminateProcess(pi.hProcess, 2);
            return 2;
        }
    }

    const DWORD start = GetTickCount();
    Sample warm{}, last{};
    bool warmTaken = false;
    Seen seen{};
    bool allCounted = true;
    DWORD nextSample = 0;
    for (DWORD round = 0;; ++round) {
        DWORD elapsed = (GetTickCount() - start) / 1000;
        if (elapsed >= nextSample || elapsed >= total) {
            last = Measure(counter, pi.hProcess);
            allCounted = allCounted && last.counted;
            if (!warmTaken && elapsed >= settled) {
                warm = last;
                warmTaken = true;
                Print("settled", elapsed, warm);
            } else {
                Print("sample ", elapsed, last);
            }
            nextSample = elapsed + every;
        }
        if (elapsed >= total) break;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
            fprintf(stderr, "wine-soak: the clock ended on its own after %lus\n", elapsed);
            return 1;
        }
        Exercise(clock, round, seen);
    }

    PostMessageA(clock, WM_CLOSE, 0, 0);
    DWORD waited = WaitForSingleObject(pi.hProcess, 10000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    if (!warmTaken) warm = last;
    printf(
        "wine-soak: %lu timer messages posted, %lu drags seen to move the clock, %lu popup menus "
        "seen open\n",
        seen.timers, seen.moves, seen.popups);

    int result = 0;
    if (waited != WAIT_OBJECT_0 || code != 0) {
        printf("wine-soak: the clock did not close cleanly (exit code %lu)\n", code);
        result = 1;
    }
    if (!allCounted) {
        printf("wine-soak: some samples' object counts could not be read\n");
        result = 1;
    }
    if (last.gdi != warm.gdi || last.user != warm.user) {
        printf("wine-soak: GDI or USER objects changed: GDI %lu -> %lu, USER %lu -> %lu\n",
               warm.gdi, last.gdi, warm.user, last.user);
        result = 1;
    }
    // Private memory may move by a page or two as the platform's own caches
    // settle; a leak of the program's grows with every round.
    if (last.privateBytes > warm.privateBytes + 64 * 1024) {
        printf("wine-soak: private memory grew by %lu KiB\n",
               (unsigned long)((last.privateBytes - warm.privateBytes) / 1024));
        result = 1;
    }
    if (seen.moves == 0 || seen.popups == 0) {
        printf("wine-soak: the clock did not react to the drags or the tray notifications\n");
        result = 1;
    }
    printf("wine-soak: %s\n", result == 0 ? "flat" : "NOT flat");
    return result;
}
