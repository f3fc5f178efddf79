// The Windows build's soak under Wine, driven from outside: starts
// Quorvane.exe, and for the given minutes keeps it busy - timer messages
// far faster than its own timer, exposes, drags and popup menus, all posted
// or done from this process as another program could - while sampling the
// clock process's GDI and USER object counts (GetGuiResources) and its
// memory (GetProcessMemoryInfo). Then closes it and compares the last sample
// with the one taken after the first minute.
//
// Usage: soak_driver.exe <Quorvane.exe> [minutes] [seconds between samples]
// Exit code 0 when everything it could measure stayed flat, 1 when something
// grew, 2 when the clock could not be started or found.
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

const UINT kTrayNotify = WM_APP + 100;
const UINT kTrayRightUp = WM_RBUTTONUP;

struct Sample {
    DWORD gdi, user;
    bool guiMeasured;  // false where GetGuiResources is not implemented
    SIZE_T workingSet, privateBytes;
};

Sample Measure(HANDLE process) {
    Sample s{};
    SetLastError(0);
    s.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    s.user = GetGuiResources(process, GR_USEROBJECTS);
    s.guiMeasured = !(s.gdi == 0 && s.user == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(process, &pmc, sizeof pmc)) {
        s.workingSet = pmc.WorkingSetSize;
        s.privateBytes = pmc.PagefileUsage;
    }
    return s;
}

void Print(const char* when, DWORD seconds, const Sample& s) {
    if (s.guiMeasured)
        printf("wine-soak: %s %5lus: GDI objects %lu, USER objects %lu, ", when, seconds, s.gdi, s.user);
    else
        printf("wine-soak: %s %5lus: GDI/USER objects not measurable (GetGuiResources not implemented), ", when,
               seconds);
    printf("working set %lu KiB, private %lu KiB\n", (unsigned long)(s.workingSet / 1024),
           (unsigned long)(s.privateBytes / 1024));
    fflush(stdout);
}

// What the rounds saw happen: the clock moved by a drag, its popup open.
struct Seen {
    DWORD moves, popups;
};

// One round of what a busy desktop does to the clock, about 100 ms long.
void Exercise(HWND clock, DWORD round, Seen& seen) {
    RECT before{};
    GetWindowRect(clock, &before);
    for (int i = 0; i < 50; ++i) PostMessageA(clock, WM_TIMER, 0, 0);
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
        fprintf(stderr, "usage: soak_driver <Quorvane.exe> [minutes] [seconds between samples]\n");
        return 2;
    }
    DWORD minutes = argc > 2 ? strtoul(argv[2], NULL, 10) : 10;
    DWORD every = argc > 3 ? strtoul(argv[3], NULL, 10) : 30;
    if (every == 0) every = 30;

    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(argv[1], NULL, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        fprintf(stderr, "wine-soak: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 2;
    }
    WaitForInputIdle(pi.hProcess, 10000);
    HWND clock = NULL;
    for (int i = 0; i < 300 && clock == NULL; ++i, Sleep(100)) clock = FindWindowA("QuorvaneClass", NULL);
    if (clock == NULL) {
        fprintf(stderr, "wine-soak: the clock window did not appear\n");
        TerminateProcess(pi.hProcess, 2);
        return 2;
    }

    const DWORD start = GetTickCount();
    const DWORD total = minutes * 60;
    Sample warm{}, last{};
    bool warmTaken = false;
    Seen seen{};
    DWORD nextSample = 0;
    for (DWORD round = 0;; ++round) {
        DWORD elapsed = (GetTickCount() - start) / 1000;
        if (elapsed >= nextSample || elapsed >= total) {
            last = Measure(pi.hProcess);
            if (!warmTaken && elapsed >= 60) {
                warm = last;
                warmTaken = true;
                Print("after a minute", elapsed, warm);
            } else {
                Print("sample", elapsed, last);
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
    Print("at the end", total, last);
    printf("wine-soak: %lu drags seen to move the clock, %lu popup menus seen open\n", seen.moves, seen.popups);

    int result = 0;
    if (waited != WAIT_OBJECT_0 || code != 0) {
        printf("wine-soak: the clock did not close cleanly (exit code %lu)\n", code);
        result = 1;
    }
    if (last.guiMeasured && (last.gdi != warm.gdi || last.user != warm.user)) {
        printf("wine-soak: GDI or USER objects grew\n");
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
    if (!last.guiMeasured)
        printf("wine-soak: note: this Wine does not implement GetGuiResources; only memory was compared\n");
    printf("wine-soak: %s\n", result == 0 ? "flat" : "NOT flat");
    return result;
}
