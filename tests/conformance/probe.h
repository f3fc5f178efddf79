// What every probe program shares: the one text format of what a probe saw,
// window names instead of handles, and a window procedure that writes down
// the messages it is sent. Written against Win32 alone, so the same source
// builds for our layer and for Windows (run under Wine); the two outputs are
// compared line by line (compare.sh, differences.md).
//
// A line is "CASE: TEXT". A value in braces, such as {dc} or {time}, is one
// that legitimately differs between systems (a handle's value, a clock); the
// comparison masks what is inside the braces.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include <windows.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace probe {

inline const char* g_case = "start";
inline HINSTANCE g_instance = nullptr;

inline bool g_idleWritten = false;  // a case's first WM_ENTERIDLE is written, no other

inline void Case(const char* name) {
    g_case = name;
    g_idleWritten = false;
}

// One line of output, flushed at once, so that a process that the system
// ends leaves everything it saw.
inline void Line(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("%s: %s\n", g_case, text);
    std::fflush(stdout);
}

// --- Window names ------------------------------------------------------------

struct Named {
    HWND hwnd;
    char name[16];
};
inline Named g_names[64];
inline int g_nameCount = 0;
// The name the next unknown window that a probe procedure sees gets: set
// before CreateWindowExA, since its first messages come before it returns.
inline const char* g_pending = nullptr;

inline void Name(HWND hwnd, const char* name) {
    if (g_nameCount < 64) {
        g_names[g_nameCount].hwnd = hwnd;
        std::snprintf(g_names[g_nameCount].name, sizeof g_names[0].name, "%s", name);
        ++g_nameCount;
    }
}

// The latest name given to a handle (handles are used again once freed).
inline const char* NameOf(HWND hwnd) {
    if (hwnd == nullptr) return "null";
    for (int i = g_nameCount - 1; i >= 0; --i)
        if (g_names[i].hwnd == hwnd) return g_names[i].name;
    return "{other}";
}

// Forgets every name: each case names its own windows.
inline void ForgetNames() {
    g_nameCount = 0;
}

// --- Messages ----------------------------------------------------------------

struct MessageName {
    UINT message;
    const char* name;
};

// The messages that probes write down: those both our layer and Windows
// declare, short of the mouse's (WM_SETCURSOR, WM_NCHITTEST, WM_MOUSEMOVE,
// WM_MOUSEACTIVATE), which follow wherever the X server's pointer rests. Any
// other message a window gets is not written (differences.md).
inline const MessageName kMessages[] = {
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUERYENDSESSION, "WM_QUERYENDSESSION"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ENDSESSION, "WM_ENDSESSION"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_CHAR, "WM_CHAR"},
    {WM_INITDIALOG, "WM_INITDIALOG"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
    {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
    {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    {WM_GETDLGCODE, "WM_GETDLGCODE"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_MENUSELECT, "WM_MENUSELECT"},
    {WM_ENTERIDLE, "WM_ENTERIDLE"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
};

// A message's name, or null for one that is not written down. The program's
// own messages are WM_USER+n and WM_APP+n.
inline const char* MessageText(UINT message, char* buffer, size_t size) {
    for (const MessageName& m : kMessages)
        if (m.message == message) return m.name;
    if (message >= WM_APP && message < WM_APP + 0x100) {
        std::snprintf(buffer, size, "WM_APP+%u", message - WM_APP);
        return buffer;
    }
    if (message >= WM_USER && message < WM_USER + 0x100) {
        std::snprintf(buffer, size, "WM_USER+%u", message - WM_USER);
        return buffer;
    }
    return nullptr;
}

inline UINT_PTR g_threadTimer = 0;  // the id SetTimer gave a thread timer

// A message's parameters as far as Windows documents them.
inline void Parameters(UINT message, WPARAM wParam, LPARAM lParam, char* out, size_t size) {
    switch (message) {
        case WM_NCCREATE:
        case WM_CREATE: {
            const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            std::snprintf(out, size, "parent=%s size=%dx%d", NameOf(cs->hwndParent), cs->cx,
                          cs->cy);
            return;
        }
        case WM_ACTIVATE:
            std::snprintf(out, size, "state=%u other=%s", LOWORD(wParam),
                          NameOf(reinterpret_cast<HWND>(lParam)));
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            std::snprintf(out, size, "other=%s", NameOf(reinterpret_cast<HWND>(wParam)));
            return;
        case WM_CAPTURECHANGED:
            std::snprintf(out, size, "other=%s", NameOf(reinterpret_cast<HWND>(lParam)));
            return;
        case WM_ERASEBKGND:
            std::snprintf(out, size, "dc={dc}");
            return;
        case WM_SIZE:
        case WM_MOVE:
            std::snprintf(out, size, "wp=%u %d,%d", static_cast<unsigned>(wParam),
                          static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return;
        case WM_TIMER:
            // A thread timer's id is the system's choice.
            if (wParam != 0 && wParam == g_threadTimer) {
                std::snprintf(out, size, "id={thread} proc=%s", lParam != 0 ? "yes" : "no");
                return;
            }
            std::snprintf(out, size, "id=%u proc=%s", static_cast<unsigned>(wParam),
                          lParam != 0 ? "yes" : "no");
            return;
        case WM_COMMAND:
            std::snprintf(out, size, "id=%u code=%u from=%s", LOWORD(wParam), HIWORD(wParam),
                          NameOf(reinterpret_cast<HWND>(lParam)));
            return;
        case WM_INITMENUPOPUP:
            std::snprintf(out, size, "menu={menu} lp=%ld", static_cast<long>(lParam));
            return;
        case WM_SETTEXT:
            std::snprintf(out, size, "text=%s",
                          lParam != 0 ? reinterpret_cast<const char*>(lParam) : "(null)");
            return;
        case WM_GETTEXT:
            std::snprintf(out, size, "max=%u", static_cast<unsigned>(wParam));
            return;
        case WM_MENUSELECT:
            std::snprintf(out, size, "item=%u flags=0x%x menu=%s", LOWORD(wParam), HIWORD(wParam),
                          lParam != 0 ? "{menu}" : "null");
            return;
        case WM_ENTERIDLE:
            std::snprintf(out, size, "source=%u window=%s", static_cast<unsigned>(wParam),
                          NameOf(reinterpret_cast<HWND>(lParam)));
            return;
        case WM_INITDIALOG:
            std::snprintf(out, size, "focus={focus} lp=%ld", static_cast<long>(lParam));
            return;
        default:
            std::snprintf(out, size, "wp=%lu lp=%ld", static_cast<unsigned long>(wParam),
                          static_cast<long>(lParam));
            return;
    }
}

// Writes down a message to a window: "NAME MESSAGE PARAMETERS", prefixed by
// how it came ("sent" or a retrieval's own word).
// Set where a real display's exposures decide when windows are painted.
inline bool g_paintsUnwritten = false;

inline void Message(const char* how, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_paintsUnwritten && (message == WM_PAINT || message == WM_ERASEBKGND)) return;
    // How often a modal loop finds nothing to do is the machine's timing.
    if (message == WM_ENTERIDLE && std::exchange(g_idleWritten, true)) return;
    char buffer[32];
    const char* name = MessageText(message, buffer, sizeof buffer);
    if (name == nullptr) return;
    char params[160];
    Parameters(message, wParam, lParam, params, sizeof params);
    Line("%s %s %s %s", how, NameOf(hwnd), name, params);
}

inline void MessageOf(const char* how, const MSG& msg) {
    Message(how, msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// --- Windows -----------------------------------------------------------------

// What a case's window procedure does beyond writing down and passing on.
// Returns true with *result set when it answers the message itself.
typedef bool (*Reaction)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
inline Reaction g_reaction = nullptr;

inline LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_pending != nullptr && std::strcmp(NameOf(hwnd), "{other}") == 0) {
        Name(hwnd, g_pending);
        g_pending = nullptr;
    }
    Message("sent", hwnd, message, wParam, lParam);
    LRESULT result = 0;
    if (g_reaction != nullptr && g_reaction(hwnd, message, wParam, lParam, &result)) return result;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline const char kClass[] = "ConformanceProbe";

inline bool RegisterProbeClass(HINSTANCE instance) {
    g_instance = instance;
    WNDCLASSA wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    return RegisterClassA(&wc) != 0;
}

// A window of the probe class, named `name` from its first message on.
inline HWND Make(const char* name, DWORD style, HWND parent, int x, int y, int cx, int cy,
                 DWORD exStyle = 0, int id = 0) {
    g_pending = name;
    HWND hwnd =
        CreateWindowExA(exStyle, kClass, name, style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), g_instance, nullptr);
    if (g_pending != nullptr && hwnd != nullptr) Name(hwnd, name);
    g_pending = nullptr;
    return hwnd;
}

// Takes and dispatches what is ready now, writing down each message taken.
inline void Drain(HWND filter = nullptr) {
    MSG msg;
    while (PeekMessageA(&msg, filter, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            MessageOf("got", msg);
            continue;
        }
        MessageOf("got", msg);
        DispatchMessageA(&msg);
    }
}

// A probe's table of cases: each runs, what it left in the queue is taken,
// and its names are forgotten.
struct CaseEntry {
    const char* name;
    void (*run)();
};

template <size_t N>
void RunCases(const CaseEntry (&cases)[N]) {
    for (const CaseEntry& c : cases) {
        Case(c.name);
        c.run();
        Drain();
        ForgetNames();
    }
}

// A call's result as "what -> result", and its last error when the result
// is the call's failure value: Windows documents the error only for a
// failure. The error is set to a mark first, so that a failure which leaves
// it alone shows as err=untouched.
constexpr DWORD kUntouched = 0xBEEF;
inline void Before() {
    SetLastError(kUntouched);
}
inline void Result(const char* what, long result, bool failed) {
    DWORD error = GetLastError();
    if (!failed)
        Line("%s -> %ld", what, result);
    else if (error == kUntouched)
        Line("%s -> %ld err=untouched", what, result);
    else
        Line("%s -> %ld err=%lu", what, result, static_cast<unsigned long>(error));
}
// The common case: 0 (FALSE, NULL) is the failure.
inline void Result(const char* what, long result) {
    Result(what, result, result == 0);
}

// The named windows that are windows still, as "A,B" (or "none").
inline void Alive(char* out, size_t size) {
    out[0] = 0;
    size_t used = 0;
    for (int i = 0; i < g_nameCount; ++i) {
        if (!IsWindow(g_names[i].hwnd)) continue;
        int n = std::snprintf(out + used, size - used, "%s%s", used ? "," : "", g_names[i].name);
        if (n < 0 || static_cast<size_t>(n) >= size - used) break;
        used += static_cast<size_t>(n);
    }
    if (used == 0) std::snprintf(out, size, "none");
}

}  // namespace probe
