// Probe: the message queue (posted against sent, window and range filters,
// PM_NOREMOVE and PM_REMOVE, WM_QUIT), timers, the modal loops of a dialog
// box and a popup menu, and, when PROBE_SESSION names a way to answer, the
// end of the session.
#include <cstdlib>

#include "probe.h"
#include "resource.h"

using namespace probe;

namespace {

// Set by Dialog before the box opens, because DialogProc reads it in WM_INITDIALOG, while
// DialogBoxParamA has not returned.
HWND g_owner = nullptr;  // the modal cases' owner window

// Callers make the retrieval call in the argument beside msg. As msg is a reference, the body sees
// what that call stored, whatever order the arguments are evaluated in. GetMessageA returns 0 for
// WM_QUIT, so a quit taken that way shows only as "-> 0", while PeekMessageA shows it by name.
void Got(const char* what, BOOL result, const MSG& msg) {
    if (!result) {
        Line("%s -> 0", what);
        return;
    }
    char buffer[32];
    // Unlike Message, which drops a message without a name, this still writes a line, since the
    // fact that something was retrieved is itself the result.
    const char* name = MessageText(msg.message, buffer, sizeof buffer);
    char params[160];
    Parameters(msg.message, msg.wParam, msg.lParam, params, sizeof params);
    Line("%s -> %d %s %s %s", what, result, NameOf(msg.hwnd), name != nullptr ? name : "{unlisted}",
         params);
}

// The 7 travels through ProbeProc back to SendMessageA. Returning false for the rest lets
// ProbeProc pass them to DefWindowProcA.
bool Answers7(HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_USER + 3) return false;
    *result = 7;
    return true;
}

// BeginPaint validates the window, so WM_PAINT is not generated again and a Drain can come to its
// end.
bool Paints(HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    *result = 0;
    return true;
}

// --- The queue ---------------------------------------------------------------

void PostedAndSent() {
    g_reaction = Answers7;
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 50, 50);
    PostMessageA(a, WM_USER + 1, 1, 2);
    PostMessageA(a, WM_USER + 2, 3, 4);
    // Sent within one thread, WM_USER+3 goes straight to ProbeProc, so its line comes before those
    // of the two messages posted earlier. They wait for the Drain below.
    Result("SendMessageA(A, WM_USER+3)", static_cast<long>(SendMessageA(a, WM_USER + 3, 5, 6)),
           false);
    Drain();
    DestroyWindow(a);
    g_reaction = nullptr;
}

void WindowFilter() {
    g_reaction = Paints;
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 50, 50);
    HWND b = Make("B", WS_POPUP, nullptr, 60, 0, 50, 50);
    // C is a child of A, so that a filter on A can be seen to cover A's children too.
    HWND c = Make("C", WS_CHILD | WS_VISIBLE, a, 0, 0, 20, 20, 0, 1);
    ShowWindow(a, SW_SHOWNOACTIVATE);
    ShowWindow(b, SW_SHOWNOACTIVATE);
    Drain();
    // A needs painting while B's message is asked for.
    InvalidateRect(a, nullptr, FALSE);
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostMessageA(c, WM_USER + 3, 0, 0);
    MSG msg;
    Got("GetMessageA(B)", GetMessageA(&msg, b, 0, 0), msg);
    Got("PeekMessageA(B, PM_REMOVE)", PeekMessageA(&msg, b, 0, 0, PM_REMOVE), msg);
    // Under Win32's rules the three peeks on A give WM_USER+1, then C's WM_USER+3, then WM_PAINT,
    // which is generated only when no posted message matches.
    Got("PeekMessageA(A, PM_REMOVE)", PeekMessageA(&msg, a, 0, 0, PM_REMOVE), msg);
    Got("PeekMessageA(A, PM_REMOVE)", PeekMessageA(&msg, a, 0, 0, PM_REMOVE), msg);
    Got("PeekMessageA(A, PM_REMOVE)", PeekMessageA(&msg, a, 0, 0, PM_REMOVE), msg);
    Drain();
    // A message posted to no window belongs to the thread. The filter -1 matches only such
    // messages, so it should take WM_USER+4 and leave WM_USER+5 to the Drain.
    PostMessageA(nullptr, WM_USER + 4, 0, 0);
    PostMessageA(a, WM_USER + 5, 0, 0);
    Got("PeekMessageA(-1, PM_REMOVE)",
        PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE), msg);
    Drain();
    Before();
    Result("PeekMessageA(bad window)",
           PeekMessageA(&msg, reinterpret_cast<HWND>(0x1234), 0, 0, PM_REMOVE));
    Before();
    // GetMessageA reports an error as -1, not 0, so the form that takes 0 for failure does not
    // fit; the value alone is written.
    Result("GetMessageA(bad window)", GetMessageA(&msg, reinterpret_cast<HWND>(0x1234), 0, 0),
           false);
    DestroyWindow(a);
    DestroyWindow(b);
    g_reaction = nullptr;
}

void RangeFilter() {
    g_reaction = Paints;
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 50, 50);
    ShowWindow(a, SW_SHOWNOACTIVATE);
    Drain();
    // A needs painting while only its timer is asked for.
    InvalidateRect(a, nullptr, FALSE);
    SetTimer(a, 7, 10, nullptr);
    MSG msg;
    // Blocks until the 10 ms timer is due; the pending WM_PAINT lies outside the range and must
    // not end the wait.
    Got("GetMessageA(WM_TIMER..WM_TIMER)", GetMessageA(&msg, nullptr, WM_TIMER, WM_TIMER), msg);
    // Stopped here because the later Drain would otherwise take ticks as they fall due, and their
    // number depends on timing.
    KillTimer(a, 7);
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(a, WM_APP + 1, 0, 0);
    PostMessageA(a, WM_USER + 2, 0, 0);
    // The range runs up to WM_APP + 0xFF, so it finds WM_APP+1 between the two WM_USER posts and
    // leaves both queued.
    Got("PeekMessageA(WM_APP..WM_APP)",
        PeekMessageA(&msg, nullptr, WM_APP, WM_APP + 0xFF, PM_REMOVE), msg);
    Got("PeekMessageA(WM_PAINT..WM_PAINT)",
        PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE), msg);
    // Takes WM_USER+2 ahead of the older WM_USER+1, which stays for the Drain.
    Got("PeekMessageA(WM_USER+2..WM_USER+2)",
        PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE), msg);
    Drain();
    DestroyWindow(a);
    g_reaction = nullptr;
}

void NoRemove() {
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 50, 50);
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(a, WM_USER + 2, 0, 0);
    MSG msg;
    // Both looks without removal should show WM_USER+1. The first PM_REMOVE takes it, the next
    // look shows WM_USER+2, the second PM_REMOVE takes that, and the last finds nothing.
    Got("PeekMessageA(PM_NOREMOVE)", PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), msg);
    Got("PeekMessageA(PM_NOREMOVE)", PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), msg);
    Got("PeekMessageA(PM_REMOVE)", PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), msg);
    Got("PeekMessageA(PM_NOREMOVE | PM_NOYIELD)",
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD), msg);
    Got("PeekMessageA(PM_REMOVE)", PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), msg);
    Got("PeekMessageA(PM_REMOVE)", PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), msg);
    DestroyWindow(a);
    Got("PeekMessageA after DestroyWindow", PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), msg);
}

void Quit() {
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 50, 50);
    PostMessageA(a, WM_USER + 1, 0, 0);
    // PostQuitMessage only marks the queue: WM_QUIT appears once no posted message is left.
    // WM_USER+2, posted afterwards, should therefore still come before it, and the loop ends on
    // its third round with code 3.
    PostQuitMessage(3);
    PostMessageA(a, WM_USER + 2, 0, 0);
    MSG msg;
    for (int i = 0; i < 4; ++i) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        Got("GetMessageA", got, msg);
        if (!got) {
            Line("quit code=%lu", static_cast<unsigned long>(msg.wParam));
            break;
        }
    }
    Got("PeekMessageA after WM_QUIT", PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), msg);
    PostQuitMessage(4);
    // Shows whether a quit gets through a filter on both window and range. The unfiltered peek
    // that follows tells whether it was still waiting.
    Got("PeekMessageA(A, WM_USER..WM_USER)", PeekMessageA(&msg, a, WM_USER, WM_USER, PM_REMOVE),
        msg);
    Got("PeekMessageA", PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), msg);
    DestroyWindow(a);
}

// --- Timers ------------------------------------------------------------------

void CALLBACK TimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
    // The system chooses a thread timer's id, so it is written as a masked {thread}; ids chosen by
    // the probe are written as they are.
    if (id == g_threadTimer)
        Line("  timer proc %s %s id={thread}", NameOf(hwnd),
             message == WM_TIMER ? "WM_TIMER" : "?");
    else
        Line("  timer proc %s %s id=%u", NameOf(hwnd), message == WM_TIMER ? "WM_TIMER" : "?",
             static_cast<unsigned>(id));
}

// Waits for the next WM_TIMER, dispatching it.
void NextTimer(const char* what) {
    MSG msg;
    // There must be a running timer, or this waits for ever. Dispatching then calls the timer's
    // own procedure if it has one, otherwise the window's.
    BOOL got = GetMessageA(&msg, nullptr, WM_TIMER, WM_TIMER);
    Got(what, got, msg);
    if (got) DispatchMessageA(&msg);
}

void Timers() {
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 50, 50);
    Before();
    Result("SetTimer(A, 1, 10)", static_cast<long>(SetTimer(a, 1, 10, nullptr)));
    NextTimer("GetMessageA timer 1");
    Before();
    Result("KillTimer(A, 1)", KillTimer(a, 1));
    Before();
    Result("KillTimer(A, 1) again", KillTimer(a, 1));
    Before();
    Result("KillTimer(A, 99)", KillTimer(a, 99));
    Result("SetTimer(A, 2, 10, proc)", static_cast<long>(SetTimer(a, 2, 10, TimerProc)));
    NextTimer("GetMessageA timer 2");
    KillTimer(a, 2);
    // Set again, a timer starts over with its new elapse.
    SetTimer(a, 3, 60000, nullptr);
    // The same window and id replace the old timer. If the 60000 ms elapse stayed in force,
    // NextTimer would wait a minute.
    Result("SetTimer(A, 3, 10) again", static_cast<long>(SetTimer(a, 3, 10, nullptr)));
    NextTimer("GetMessageA timer 3");
    KillTimer(a, 3);
    // Id 0, and a thread's timer, whose id the system chooses.
    Result("SetTimer(A, 0, 10)", static_cast<long>(SetTimer(a, 0, 10, nullptr)));
    NextTimer("GetMessageA timer 0");
    Before();
    Result("KillTimer(A, 0)", KillTimer(a, 0));
    UINT_PTR thread = SetTimer(nullptr, 0, 10, TimerProc);
    // Must be set before the tick is retrieved, as both Parameters and TimerProc compare ids with
    // it. It is cleared after KillTimer so that a later timer with the same number is not masked.
    g_threadTimer = thread;
    Line("SetTimer(null, 0, 10, proc) -> %s", thread != 0 ? "{thread}" : "0");
    NextTimer("GetMessageA thread timer");
    Before();
    Result("KillTimer(null, id)", KillTimer(nullptr, thread));
    g_threadTimer = 0;
    Before();
    Result("SetTimer(bad window)",
           static_cast<long>(SetTimer(reinterpret_cast<HWND>(0x1234), 1, 10, nullptr)));
    // A window's timers go with it.
    SetTimer(a, 4, 10, nullptr);
    DestroyWindow(a);
    MSG msg;
    Got("PeekMessageA(WM_TIMER) after DestroyWindow",
        PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE), msg);
}

// --- Modal loops -------------------------------------------------------------

INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A dialog box does not run through ProbeProc, so the pending name is given here, at its first
    // message, before any line about it is written.
    if (g_pending != nullptr && std::strcmp(NameOf(hwnd), "{other}") == 0) {
        Name(hwnd, g_pending);
        g_pending = nullptr;
    }
    Message("dialog", hwnd, message, wParam, lParam);
    switch (message) {
        case WM_INITDIALOG:
            Line("  owner enabled=%d", IsWindowEnabled(g_owner) ? 1 : 0);
            return TRUE;
        case WM_PAINT:
            // Ended from a timer once it is on the screen: a dialog box is
            // shown when its loop first finds nothing to do.
            SetTimer(hwnd, 5, 100, nullptr);
            // Left unhandled, so that the dialog manager paints and validates the box. Another
            // WM_PAINT before the tick restarts timer 5 and does not add a second one.
            return FALSE;
        case WM_TIMER:
            KillTimer(hwnd, 5);
            Before();
            // EndDialog only marks the box as ended; the modal loop then closes it and
            // DialogBoxParamA returns the 42.
            Result("  EndDialog(D, 42)", EndDialog(hwnd, 42));
            return TRUE;
        case WM_DESTROY:
            // A parent gets WM_DESTROY before its children are destroyed, so the button should
            // still be found.
            Line("  OK button in WM_DESTROY=%s", GetDlgItem(hwnd, IDOK) != nullptr ? "yes" : "no");
            return FALSE;
        default:
            return FALSE;
    }
}

void Dialog() {
    HWND a = Make("A", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
    g_owner = a;
    Drain();
    g_pending = "D";
    Before();
    // The 77 comes back as lp=77 in the WM_INITDIALOG line.
    Result("DialogBoxParamA(IDD_VERSION)",
           static_cast<long>(
               DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_VERSION), a, DialogProc, 77)));
    // Drops the name if no dialog message used it up, or the next unknown window would be called
    // D.
    g_pending = nullptr;
    Line("owner enabled=%d", IsWindowEnabled(a) ? 1 : 0);
    Before();
    Result("EndDialog(bad window)", EndDialog(reinterpret_cast<HWND>(0x1234), 1));
    Before();
    Result("DialogBoxParamA(no such template)",
           static_cast<long>(DialogBoxParamA(g_instance, MAKEINTRESOURCEA(999), a, DialogProc, 0)),
           false);
    Drain();
    DestroyWindow(a);
}

// A popup menu tracked with the keys posted to its owner beforehand.
struct MenuCase {
    const char* what;
    UINT flags;
    // At most three keys fit, since TrackMenus stops at the 0; entries not listed are
    // zero-initialised.
    UINT keys[4];  // ended by 0
};

// The clock's popup menu, tracked once per case for a shown owner.
void TrackMenus(const MenuCase* cases, size_t count) {
    HWND a = Make("A", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
    Drain();
    HMENU menu = LoadMenuA(g_instance, MAKEINTRESOURCEA(IDR_RBUTTONMENU));
    // The popup belongs to the loaded menu, so the one DestroyMenu below frees both.
    HMENU popup = GetSubMenu(menu, 0);
    for (size_t i = 0; i < count; ++i) {
        // TrackPopupMenu returns only when the menu closes, so the keys must be queued first for
        // its modal loop to find.
        for (const UINT* vk = cases[i].keys; *vk != 0; ++vk) PostMessageA(a, WM_KEYDOWN, *vk, 1);
        // With TPM_RETURNCMD, 0 also means that nothing was chosen, so it is not treated as a
        // failure.
        Result(cases[i].what, TrackPopupMenu(popup, cases[i].flags, 10, 10, 0, a, nullptr), false);
        // Without TPM_RETURNCMD a choice is posted to the owner as WM_COMMAND, which is taken and
        // written here, under its own case.
        Drain();
    }
    Before();
    Result("TrackPopupMenu(bad menu)",
           TrackPopupMenu(reinterpret_cast<HMENU>(0x1234), TPM_RETURNCMD, 10, 10, 0, a, nullptr));
    Result("DestroyMenu", DestroyMenu(menu));
    Before();
    Result("DestroyMenu again", DestroyMenu(menu));
    DestroyWindow(a);
}

void Menu() {
    static const MenuCase kCases[] = {
        {"TrackPopupMenu(TPM_RETURNCMD) Down Return",
         TPM_RETURNCMD | TPM_RIGHTBUTTON,
         {VK_DOWN, VK_RETURN}},
        {"TrackPopupMenu() Down Down Return", TPM_RIGHTBUTTON, {VK_DOWN, VK_DOWN, VK_RETURN}},
        {"TrackPopupMenu(TPM_RETURNCMD) Escape", TPM_RETURNCMD | TPM_RIGHTBUTTON, {VK_ESCAPE}},
        {"TrackPopupMenu() Escape", TPM_RIGHTBUTTON, {VK_ESCAPE}},
    };
    TrackMenus(kCases, sizeof kCases / sizeof kCases[0]);
}

// The owner is not told that a TPM_NONOTIFY menu opens.
void MenuNoNotify() {
    static const MenuCase kCases[] = {
        {"TrackPopupMenu(TPM_NONOTIFY | TPM_RETURNCMD) Down Return",
         TPM_NONOTIFY | TPM_RETURNCMD,
         {VK_DOWN, VK_RETURN}},
        {"TrackPopupMenu(TPM_NONOTIFY) Down Return", TPM_NONOTIFY, {VK_DOWN, VK_RETURN}},
    };
    TrackMenus(kCases, sizeof kCases / sizeof kCases[0]);
}

// --- The end of the session ----------------------------------------------------

const char* g_answer = nullptr;  // "true", "false" or "close"

// Answers as g_answer says. "close" destroys the window inside the query, so WM_DESTROY arrives
// nested and posts quit code 6 before TRUE is returned. Code 5 stands for a session that went on.
bool AnswersTheSession(HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    switch (message) {
        case WM_QUERYENDSESSION:
            if (std::strcmp(g_answer, "close") == 0) {
                DestroyWindow(hwnd);
                *result = TRUE;
            } else {
                *result = std::strcmp(g_answer, "true") == 0;
            }
            return true;
        case WM_ENDSESSION:
            Line("  saved in WM_ENDSESSION(%d)", wParam ? 1 : 0);
            // A session that goes on: this probe is done all the same.
            if (!wParam) PostQuitMessage(5);
            *result = 0;
            return true;
        case WM_DESTROY:
            PostQuitMessage(6);
            return false;
        default:
            return false;
    }
}

int Session(const char* answer) {
    // Set before any window exists, because AnswersTheSession compares it without a null check.
    g_answer = answer;
    Case("session");
    // This probe runs on an X server, whose exposures come when they come.
    g_paintsUnwritten = true;
    g_reaction = AnswersTheSession;
    Make("A", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 50, 50);
    Drain();
    // Line flushes at once, so this is visible before the loop starts to block.
    Line("ready");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    Line("loop ended code=%lu", static_cast<unsigned long>(msg.wParam));
    return static_cast<int>(msg.wParam);
}

// Each name becomes the prefix of its case's lines, through Case.
const CaseEntry kCases[] = {
    {"posted-sent", PostedAndSent},
    {"filter-window", WindowFilter},
    {"filter-range", RangeFilter},
    {"peek-noremove", NoRemove},
    {"quit", Quit},
    {"timers", Timers},
    {"dialog", Dialog},
    {"menu", Menu},
    {"menu-nonotify", MenuNoNotify},
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Also stores the instance that Make, the dialog and the menus use, so it must come first.
    if (!RegisterProbeClass(instance)) return 1;
    // With PROBE_SESSION set, only the session case runs and its quit code becomes the exit code;
    // the table is skipped.
    if (const char* answer = std::getenv("PROBE_SESSION")) return Session(answer);
    RunCases(kCases);
    return 0;
}
