// Probe: the life of windows (parents and children, owners and owned),
// showing, activation and focus, and painting. Each case makes its own
// windows, writes down the messages they get and what the calls return, and
// destroys what it made.
#include "probe.h"

using namespace probe;

namespace {

// --- Reactions ---------------------------------------------------------------

// Paints as a program does, writing down what BeginPaint hands over.
bool Paints(HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Line("  paint %s dc=%s erase=%d rc=%ld,%ld,%ld,%ld", NameOf(hwnd), dc != nullptr ? "yes" : "no",
         ps.fErase ? 1 : 0, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
    EndPaint(hwnd, &ps);
    *result = 0;
    return true;
}

// Writes down, at each WM_DESTROY and WM_NCDESTROY, which named windows are
// windows still: a dialog reads its controls in WM_DESTROY.
bool TellsWhoIsAlive(HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
    if (message != WM_DESTROY && message != WM_NCDESTROY) return false;
    char alive[128];
    Alive(alive, sizeof alive);
    Line("  %s in %s: alive %s", NameOf(hwnd),
         message == WM_DESTROY ? "WM_DESTROY" : "WM_NCDESTROY", alive);
    return false;
}

// Destroys a window, writing down who is alive at each step.
void DestroyWatched(const char* what, HWND hwnd) {
    g_reaction = TellsWhoIsAlive;
    Before();
    Result(what, DestroyWindow(hwnd));
    g_reaction = nullptr;
}

bool FailsCreate(HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_CREATE) return false;
    *result = -1;
    return true;
}

bool FailsNcCreate(HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_NCCREATE) return false;
    *result = FALSE;
    return true;
}

// --- Cases -------------------------------------------------------------------

void CreateAndDestroy() {
    HWND a = Make("A", WS_POPUP, nullptr, 10, 10, 100, 80);
    Result("IsWindow(A)", IsWindow(a), false);
    Before();
    Result("DestroyWindow(A)", DestroyWindow(a));
    Result("IsWindow(A)", IsWindow(a), false);
    Before();
    Result("DestroyWindow(A) again", DestroyWindow(a));
    Before();
    Result("ShowWindow(A gone)", ShowWindow(a, SW_SHOW));
    Before();
    Result("PostMessageA(A gone)", PostMessageA(a, WM_USER, 0, 0));
    Before();
    Result("CreateWindowExA(no such class)",
           CreateWindowExA(0, "NoSuchProbeClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           g_instance, nullptr) != nullptr);
}

void CreateRefused() {
    g_reaction = FailsCreate;
    Before();
    Result("CreateWindowExA(WM_CREATE -1)", Make("A", WS_POPUP, nullptr, 0, 0, 20, 20) != nullptr);
    g_reaction = FailsNcCreate;
    Before();
    Result("CreateWindowExA(WM_NCCREATE FALSE)",
           Make("B", WS_POPUP, nullptr, 0, 0, 20, 20) != nullptr);
    g_reaction = nullptr;
}

void ParentAndChildren() {
    HWND p = Make("P", WS_POPUP, nullptr, 0, 0, 200, 200);
    HWND c1 = Make("C1", WS_CHILD, p, 0, 0, 50, 50, 0, 1);
    Make("G", WS_CHILD, c1, 0, 0, 20, 20, 0, 3);
    Make("C2", WS_CHILD, p, 60, 0, 50, 50, 0, 2);
    DestroyWatched("DestroyWindow(P)", p);
}

void DestroyOneChild() {
    HWND p = Make("P", WS_POPUP, nullptr, 0, 0, 200, 200);
    HWND c = Make("C", WS_CHILD, p, 0, 0, 50, 50, 0, 1);
    Make("G", WS_CHILD, c, 0, 0, 20, 20, 0, 3);
    DestroyWatched("DestroyWindow(C)", c);
    Result("IsWindow(P)", IsWindow(p), false);
    DestroyWindow(p);
}

void OwnerAndOwned() {
    HWND o = Make("O", WS_POPUP, nullptr, 0, 0, 100, 100);
    HWND w = Make("W", WS_POPUP, o, 10, 10, 50, 50);
    Make("W2", WS_POPUP, w, 20, 20, 30, 30);
    DestroyWatched("DestroyWindow(O)", o);
}

void ShowAndHide() {
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 60, 60);
    Before();
    Result("ShowWindow(A, SW_SHOW) was visible", ShowWindow(a, SW_SHOW) != 0, false);
    Result("IsWindowVisible(A)", IsWindowVisible(a) != 0, false);
    Result("ShowWindow(A, SW_SHOW) was visible", ShowWindow(a, SW_SHOW) != 0, false);
    Result("GetWindowLongA(A, GWL_STYLE) visible", (GetWindowLongA(a, GWL_STYLE) & WS_VISIBLE) != 0,
           false);
    Result("ShowWindow(A, SW_HIDE) was visible", ShowWindow(a, SW_HIDE) != 0, false);
    Result("ShowWindow(A, SW_HIDE) was visible", ShowWindow(a, SW_HIDE) != 0, false);
    Result("IsWindowVisible(A)", IsWindowVisible(a) != 0, false);
    Drain();
    DestroyWindow(a);
}

void CreatedVisible() {
    HWND a = Make("A", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 60, 60);
    Result("IsWindowVisible(A)", IsWindowVisible(a) != 0, false);
    Drain();
    DestroyWindow(a);
}

void Activation() {
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 60, 60);
    HWND b = Make("B", WS_POPUP, nullptr, 100, 0, 60, 60);
    HWND c = Make("C", WS_CHILD | WS_VISIBLE, a, 0, 0, 20, 20, 0, 1);
    ShowWindow(a, SW_SHOW);
    Line("foreground=%s focus=%s", NameOf(GetForegroundWindow()), NameOf(GetFocus()));
    ShowWindow(b, SW_SHOW);
    Line("foreground=%s focus=%s", NameOf(GetForegroundWindow()), NameOf(GetFocus()));
    Result("SetForegroundWindow(A)", SetForegroundWindow(a));
    Line("foreground=%s focus=%s", NameOf(GetForegroundWindow()), NameOf(GetFocus()));
    Line("SetFocus(C) -> %s", NameOf(SetFocus(c)));
    Line("foreground=%s focus=%s", NameOf(GetForegroundWindow()), NameOf(GetFocus()));
    Line("SetFocus(A) -> %s", NameOf(SetFocus(a)));
    Line("SetFocus(A) again -> %s", NameOf(SetFocus(a)));
    Result("EnableWindow(A, FALSE) was disabled", EnableWindow(a, FALSE) != 0, false);
    Result("EnableWindow(A, FALSE) was disabled", EnableWindow(a, FALSE) != 0, false);
    Result("IsWindowEnabled(A)", IsWindowEnabled(a), false);
    Result("EnableWindow(A, TRUE) was disabled", EnableWindow(a, TRUE) != 0, false);
    Drain();
    g_reaction = TellsWhoIsAlive;
    DestroyWindow(a);
    g_reaction = nullptr;
    Line("foreground=%s focus=%s", NameOf(GetForegroundWindow()), NameOf(GetFocus()));
    DestroyWindow(b);
}

void UpdateRect(HWND hwnd, const char* name) {
    RECT r{-1, -1, -1, -1};
    BOOL any = GetUpdateRect(hwnd, &r, FALSE);
    Line("GetUpdateRect(%s) -> %d %ld,%ld,%ld,%ld", name, any ? 1 : 0, r.left, r.top, r.right,
         r.bottom);
}

void Painting() {
    g_reaction = Paints;
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 100, 80);
    UpdateRect(a, "A hidden");
    ShowWindow(a, SW_SHOWNOACTIVATE);
    UpdateRect(a, "A shown");
    Result("UpdateWindow(A)", UpdateWindow(a));
    UpdateRect(a, "A painted");
    Result("UpdateWindow(A) again", UpdateWindow(a));
    Drain();

    RECT r1{10, 10, 20, 20}, r2{30, 5, 40, 15};
    InvalidateRect(a, &r1, FALSE);
    InvalidateRect(a, &r2, FALSE);
    UpdateRect(a, "A two rects");
    Result("ValidateRect(A, NULL)", ValidateRect(a, nullptr));
    UpdateRect(a, "A validated");
    Drain();

    RECT off{200, 200, 300, 300};
    Result("InvalidateRect(A, outside)", InvalidateRect(a, &off, TRUE));
    UpdateRect(a, "A outside");
    InvalidateRect(a, nullptr, TRUE);
    RECT part{0, 0, 50, 80};
    ValidateRect(a, &part);
    UpdateRect(a, "A half validated");
    Drain();

    // A WM_PAINT taken and not dispatched stays, as long as the window
    // needs painting.
    InvalidateRect(a, nullptr, FALSE);
    MSG msg;
    Result("PeekMessageA(PM_REMOVE) WM_PAINT", PeekMessageA(&msg, a, WM_PAINT, WM_PAINT, PM_REMOVE),
           false);
    Result("PeekMessageA(PM_REMOVE) WM_PAINT again",
           PeekMessageA(&msg, a, WM_PAINT, WM_PAINT, PM_REMOVE), false);
    Drain();
    Result("PeekMessageA WM_PAINT after painting",
           PeekMessageA(&msg, a, WM_PAINT, WM_PAINT, PM_REMOVE), false);

    Before();
    Result("InvalidateRect(bad window)",
           InvalidateRect(reinterpret_cast<HWND>(0x1234), nullptr, FALSE));
    Before();
    Result("UpdateWindow(bad window)", UpdateWindow(reinterpret_cast<HWND>(0x1234)));
    DestroyWindow(a);
    g_reaction = nullptr;
}

void PaintingChildren() {
    g_reaction = Paints;
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 100, 80);
    HWND c = Make("C", WS_CHILD | WS_VISIBLE, a, 10, 10, 30, 30, 0, 1);
    HWND h = Make("H", WS_CHILD, a, 50, 10, 30, 30, 0, 2);
    ShowWindow(a, SW_SHOWNOACTIVATE);
    Drain();
    UpdateRect(c, "C");
    InvalidateRect(c, nullptr, TRUE);
    InvalidateRect(h, nullptr, TRUE);
    UpdateRect(c, "C invalid");
    Drain();
    UpdateRect(c, "C painted");
    UpdateRect(h, "H hidden");
    InvalidateRect(c, nullptr, FALSE);
    UpdateWindow(a);
    UpdateRect(c, "C after UpdateWindow(A)");
    Drain();
    DestroyWindow(a);
    g_reaction = nullptr;
}

// --- What the screen shows of a family of windows ---------------------------

struct Fill {
    const char* window;
    COLORREF colour;
    const char* name;
};
const Fill kFills[] = {
    {"P", RGB(128, 128, 128), "grey"}, {"C", RGB(255, 0, 0), "red"},
    {"G", RGB(0, 0, 255), "blue"},     {"O", RGB(255, 255, 0), "yellow"},
    {"H", RGB(0, 255, 255), "cyan"},   {"K", RGB(255, 0, 255), "magenta"},
    {"S", RGB(0, 255, 0), "green"},
};

const char* ColourName(COLORREF colour) {
    static char other[16];
    for (const Fill& f : kFills)
        if (f.colour == colour) return f.name;
    if (colour == RGB(255, 255, 255)) return "white";
    std::snprintf(other, sizeof other, "0x%06lx", static_cast<unsigned long>(colour));
    return other;
}

// Fills the whole client area with the window's own colour, as a program's
// control that draws itself does.
bool FillsItself(HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    for (const Fill& f : kFills) {
        if (std::strcmp(NameOf(hwnd), f.window) != 0) continue;
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(f.colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
    *result = 0;
    return true;
}

// What P's window DC reads at each point, the screen's pixels there.
void Shows(HWND p, const char* when, const POINT* points, size_t count) {
    HDC dc = GetDC(p);
    for (size_t i = 0; i < count; ++i)
        Line("%s: %ld,%ld shows %s", when, points[i].x, points[i].y,
             ColourName(GetPixel(dc, points[i].x, points[i].y)));
    ReleaseDC(p, dc);
}

void ChildrenOnScreen() {
    g_reaction = FillsItself;
    HWND p = Make("P", WS_POPUP, nullptr, 30, 30, 120, 90);
    HWND c = Make("C", WS_CHILD | WS_VISIBLE, p, 10, 10, 50, 40, 0, 1);
    Make("G", WS_CHILD | WS_VISIBLE, c, 30, 20, 40, 40, 0, 2);   // beyond C's right and bottom
    Make("O", WS_CHILD | WS_VISIBLE, p, 100, 70, 40, 40, 0, 3);  // beyond P's
    Make("S", WS_CHILD | WS_VISIBLE, p, 50, 2, 18, 20, 0, 4);    // over C's corner, made after it
    HWND h = Make("H", WS_CHILD, p, 70, 5, 40, 20, 0, 5);
    Make("K", WS_CHILD | WS_VISIBLE, h, 0, 0, 20, 10, 0, 6);  // shown, in a hidden parent
    ShowWindow(p, SW_SHOWNOACTIVATE);
    UpdateWindow(p);
    const POINT points[] = {{5, 5},   {15, 15},  {55, 12}, {65, 5},   {45, 35},  {55, 45}, {65, 45},
                            {45, 55}, {105, 20}, {72, 7},  {110, 80}, {119, 89}, {99, 69}};
    Shows(p, "painted", points, sizeof points / sizeof points[0]);

    // Siblings that overlap share their pixels there: the one painted last shows.
    InvalidateRect(c, nullptr, TRUE);
    UpdateWindow(c);
    Shows(p, "C painted again", &points[2], 1);

    // Drawn on outside WM_PAINT, through its own DC.
    HDC dc = GetDC(c);
    RECT corner{0, 0, 5, 5};
    FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(c, dc);
    const POINT drawn[] = {{12, 12}, {16, 16}};
    Shows(p, "drawn on C", drawn, 2);

    ShowWindow(c, SW_HIDE);
    UpdateWindow(p);
    Shows(p, "C hidden", points, 6);
    ShowWindow(h, SW_SHOWNOACTIVATE);
    UpdateWindow(p);
    const POINT inH[] = {{105, 20}, {72, 7}};
    Shows(p, "H shown", inH, 2);
    Drain();
    DestroyWindow(p);
    g_reaction = nullptr;
}

void Rect(const char* what, BOOL ok, const RECT& r) {
    Line("%s -> %d %ld,%ld,%ld,%ld", what, ok ? 1 : 0, r.left, r.top, r.right, r.bottom);
}

// Places, sizes and texts.
void Placing() {
    HWND a = Make("A", WS_POPUP, nullptr, 10, 20, 100, 80);
    HWND c = Make("C", WS_CHILD | WS_VISIBLE, a, 5, 6, 30, 20, 0, 1);
    RECT r{};
    Rect("GetWindowRect(A)", GetWindowRect(a, &r), r);
    Rect("GetClientRect(A)", GetClientRect(a, &r), r);
    Rect("GetWindowRect(C)", GetWindowRect(c, &r), r);
    Result("MoveWindow(A, 30,40 120x90)", MoveWindow(a, 30, 40, 120, 90, TRUE));
    Rect("GetWindowRect(A)", GetWindowRect(a, &r), r);
    Result("MoveWindow(A) same place", MoveWindow(a, 30, 40, 120, 90, FALSE));
    Result("SetWindowPos(A, SWP_NOSIZE)",
           SetWindowPos(a, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    Result("SetWindowPos(A, SWP_NOMOVE)",
           SetWindowPos(a, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER));
    Rect("GetWindowRect(A)", GetWindowRect(a, &r), r);
    Result("MoveWindow(C, 7,8 10x10)", MoveWindow(c, 7, 8, 10, 10, FALSE));
    POINT p{1, 1};
    ClientToScreen(c, &p);
    Line("ClientToScreen(C, 1,1) -> %ld,%ld", p.x, p.y);
    ScreenToClient(a, &p);
    Line("ScreenToClient(A) -> %ld,%ld", p.x, p.y);
    Result("SetWindowTextA(A)", SetWindowTextA(a, "hello"));
    char text[8];
    Result("GetWindowTextA(A, 8)", GetWindowTextA(a, text, sizeof text), false);
    Line("text=%s", text);
    Result("GetWindowTextA(A, 3)", GetWindowTextA(a, text, 3), false);
    Line("text=%s", text);
    Before();
    Result("GetWindowRect(bad window)", GetWindowRect(reinterpret_cast<HWND>(0x1234), &r));
    DestroyWindow(a);
}

const CaseEntry kCases[] = {
    {"create", CreateAndDestroy},
    {"create-refused", CreateRefused},
    {"destroy-children", ParentAndChildren},
    {"destroy-child", DestroyOneChild},
    {"destroy-owned", OwnerAndOwned},
    {"show", ShowAndHide},
    {"show-created-visible", CreatedVisible},
    {"activation", Activation},
    {"paint", Painting},
    {"paint-children", PaintingChildren},
    {"paint-children-shown", ChildrenOnScreen},
    {"place", Placing},
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (!RegisterProbeClass(instance)) return 1;
    RunCases(kCases);
    return 0;
}
