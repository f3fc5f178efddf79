// One life of the clock under the storm. WinMain runs as it stands; the storm
// acts from the idle hook, which every message loop (WinMain's, the popup
// menu's) calls when it would wait, so every message goes through the real
// loops. Each call delivers one message or input event - posted or sent, to
// the clock, the tray icon or the display - or lets time pass.
//
// The clock's window procedure is wrapped, as a subclass would be, so that
// every message it handles, however it arrived, is followed by the checks:
//  - g_bDispOnTop, the check mark of IDM_TOPMOST and WS_EX_TOPMOST agree;
//  - after a WM_MOUSEMOVE handled during a drag, the window is where the
//    move rule puts it, worked out here on its own, and so inside the desktop
//    (or, wider than it, with its right side on the desktop's right edge);
//  - after a WM_TIMER or WM_PAINT the face is the picture of the time of day,
//    built here on a scratch window from the frame picture, CalcHandPoints and
//    the layer's lines; after any other message it is still the last one.
//
// The storm keeps away from the roads to the end, except when it chooses one
// (rarely, or when its budget is spent): a life ends when the program ends.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "clockface/dial.h"
#include "common/globals.h"
#include "common/resource.h"
#include "port/testing.h"
#include "shell/startup.h"
#include "shell/wndproc.h"
#include "storm/storm.h"
#include "support/program_fixture.h"
#include "user/window.h"

namespace storm {

const char* EndingName(Ending ending) {
    static const char* const kNames[] = {"none",          "WM_CLOSE",           "IDM_EXIT",
                                         "popup Exit",    "WM_QUERYENDSESSION", "session end",
                                         "Alt+F4",        "SC_CLOSE",           "bare WM_DESTROY"};
    int i = static_cast<int>(ending);
    return i >= 0 && i < static_cast<int>(Ending::Count) ? kNames[i] : "?";
}

namespace {

constexpr int kSide = 50;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kDarkYellow = 0x0000C8C8;
// One planned end in so many messages: some ten lives in a million.
constexpr double kEndChance = 1.0 / 100000;

struct Life;
Life* g_life = nullptr;

[[noreturn]] void Fail(const char* what, long message, const std::string& detail = "") {
    std::fprintf(stderr, "storm: broken invariant after message %ld: %s%s%s\n", message, what,
                 detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// The oracle's window is no part of the program. At the session's end it
// answers that the session goes on: a window left to be told that it ends
// would end the process with it, and this one must live on to check what
// the clock left once WinMain has returned.
LRESULT CALLBACK OracleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return msg == WM_QUERYENDSESSION ? FALSE : DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The expected faces, drawn on a hidden window of their own.
class FaceOracle {
public:
    void Start() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = OracleProc;
        wc.hInstance = port::testing::Instance();
        wc.lpszClassName = "StormOracle";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "StormOracle", nullptr, WS_POPUP, 0, 0, kSide, kSide, nullptr,
                                  nullptr, port::testing::Instance(), nullptr);
        HDC screen = GetDC(window_);
        frameDc_ = CreateCompatibleDC(screen);
        ReleaseDC(window_, screen);
        frame_ = LoadBitmapA(port::testing::Instance(), MAKEINTRESOURCEA(IDB_FRAME));
        SelectObject(frameDc_, frame_);
        white_ = CreatePen(PS_SOLID, 1, kWhite);
        yellow_ = CreatePen(PS_SOLID, 1, kDarkYellow);
    }
    void Stop() {
        DeleteDC(frameDc_);
        DeleteObject(frame_);
        DeleteObject(white_);
        DeleteObject(yellow_);
        DestroyWindow(window_);
    }
    HWND Window() const { return window_; }

    // The face for the local time now.
    const std::vector<uint32_t>& Now() {
        SYSTEMTIME st;
        GetLocalTime(&st);
        int key = ((st.wHour % 12) * 60 + st.wMinute) * 60 + st.wSecond;
        if (key == key_) return face_;
        POINT ends[3];
        CalcHandPoints(st.wHour % 12, st.wMinute, st.wSecond, ends);
        HDC dc = GetDC(window_);
        BitBlt(dc, 0, 0, kSide, kSide, frameDc_, 0, 0, SRCCOPY);
        HPEN pens[3] = {white_, white_, yellow_};  // hour, minute, then second on top
        for (int i = 0; i < 3; ++i) {
            SelectObject(dc, pens[i]);
            MoveToEx(dc, 25, 25, nullptr);
            LineTo(dc, ends[i].x, ends[i].y);
        }
        ReleaseDC(window_, dc);
        face_ = port::testing::WindowPixels(window_);
        key_ = key;
        return face_;
    }

private:
    HWND window_ = nullptr;
    HDC frameDc_ = nullptr;
    HBITMAP frame_ = nullptr;
    HPEN white_ = nullptr, yellow_ = nullptr;
    int key_ = -1;
    std::vector<uint32_t> face_;
};

int64_t Saturate(int64_t v) { return std::clamp<int64_t>(v, INT_MIN, INT_MAX); }

// The move rule, worked out on its own from the state before the move.
POINT RuleMove(const RECT& w, const RECT& d, POINT from, POINT to) {
    auto axis = [](int64_t start, int64_t size, int64_t travel, int64_t low, int64_t high) {
        int64_t pos = start + travel;
        if (pos < low) pos = low;
        if (pos + size > high) pos = high - size;
        // The layer keeps a window's far edge inside the 32-bit range.
        return std::min(Saturate(pos), int64_t{INT_MAX} - size);
    };
    int64_t width = int64_t{w.right} - w.left, height = int64_t{w.bottom} - w.top;
    return POINT{static_cast<LONG>(axis(w.left, width, int64_t{to.x} - from.x, d.left, d.right)),
                 static_cast<LONG>(axis(w.top, height, int64_t{to.y} - from.y, d.top, d.bottom))};
}

std::string Rect(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

struct Life {
    std::mt19937_64 rng;
    long budget;
    LifeReport report;
    FaceOracle oracle;
    bool installed = false;
    bool alive = false;          // between the first idle call and WM_DESTROY
    bool ending = false;         // the storm has chosen to end the program
    Ending chosen = Ending::None;
    int endAttempts = 0;
    std::optional<int> savedX, savedY, savedFlag;  // from the last life's close
    RECT destroyedAt{};
    int flagAtDestroy = 0;
    std::vector<uint32_t> lastFace;
    int popupMessages = 0;
    int idleAfterEnd = 0;

    explicit Life(uint64_t seed, long budgetIn) : rng(seed), budget(budgetIn) {}

    // --- Random values -------------------------------------------------------

    uint64_t U64() { return rng(); }
    uint32_t U32() { return static_cast<uint32_t>(rng()); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    // wParam or lParam: any 64 bits, any 32, or a small number.
    uint64_t Param() {
        switch (Int(0, 3)) {
            case 0: return U64();
            case 1: return U32();
            case 2: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(U32())));
            default: return static_cast<uint64_t>(Int(0, 0x300));
        }
    }
    // Client coordinates around the clock, or anything.
    LPARAM MouseParam() {
        if (Chance(0.25)) return static_cast<LPARAM>(Param());
        return MAKELPARAM(static_cast<WORD>(Int(-300, 350)), static_cast<WORD>(Int(-300, 350)));
    }

    // --- Checks ----------------------------------------------------------------

    long Now() const { return report.messages; }

    void CheckOnTop() {
        bool flag = g_bDispOnTop != 0;
        bool checked = port::testing::IsMenuItemChecked(g_hMenu, IDM_TOPMOST);
        bool topmost = (GetWindowLongA(g_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        if (flag != checked || flag != topmost)
            Fail("always-on-top out of step", Now(),
                 "g_bDispOnTop " + std::to_string(g_bDispOnTop) + ", checked " + std::to_string(checked) +
                     ", WS_EX_TOPMOST " + std::to_string(topmost));
    }

    void CheckFace(bool redrawn, UINT message) {
        std::vector<uint32_t> face = port::testing::WindowPixels(g_hWnd);
        if (redrawn) {
            ++report.redrawsChecked;
            if (face != oracle.Now()) {
                port::testing::WriteBmp("storm_face.bmp", face, kSide, kSide);
                port::testing::WriteBmp("storm_expected.bmp", oracle.Now(), kSide, kSide);
                SYSTEMTIME st;
                GetLocalTime(&st);
                Fail("the face is not the time of day", Now(),
                     std::to_string(st.wHour) + ":" + std::to_string(st.wMinute) + ":" +
                         std::to_string(st.wSecond) + " after message " + std::to_string(message) +
                         " (storm_face.bmp, storm_expected.bmp)");
            }
            lastFace = std::move(face);
        } else if (face != lastFace) {
            Fail("the face changed without a redraw", Now(), "message " + std::to_string(message));
        }
    }

    // Around every message the clock's procedure handles.
    LRESULT Wrapped(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (!alive) return MainWndProc(hwnd, msg, wParam, lParam);
        RECT before{}, desk{};
        GetWindowRect(hwnd, &before);
        GetWindowRect(GetDesktopWindow(), &desk);
        POINT dragFrom = g_ptDrag;
        bool dragging = g_bDragging != 0;
        if (msg == WM_DESTROY) {
            alive = false;
            destroyedAt = before;
            flagAtDestroy = g_bDispOnTop;
        }
        LRESULT result = MainWndProc(hwnd, msg, wParam, lParam);
        if (!alive) return result;

        CheckOnTop();
        if (msg == WM_MOUSEMOVE && dragging) CheckMove(before, desk, dragFrom, lParam);
        if (msg == WM_LBUTTONDOWN && (g_bDragging != 1 || GetCapture() != g_hWnd))
            Fail("a press does not start a drag with the capture", Now());
        if (msg == WM_LBUTTONUP && (g_bDragging != 0 || GetCapture() == g_hWnd))
            Fail("a release does not end the drag", Now());
        if (msg != WM_ERASEBKGND) CheckFace(msg == WM_TIMER || msg == WM_PAINT, msg);
        return result;
    }

    void CheckMove(const RECT& w, const RECT& d, POINT from, LPARAM lParam) {
        ++report.movesChecked;
        // The cursor in screen coordinates: the 16-bit halves, signed, from
        // where the window was (the layer's conversion saturates).
        POINT to{static_cast<LONG>(Saturate(int64_t{w.left} + static_cast<short>(LOWORD(lParam)))),
                 static_cast<LONG>(Saturate(int64_t{w.top} + static_cast<short>(HIWORD(lParam))))};
        POINT expected = RuleMove(w, d, from, to);
        RECT now{};
        GetWindowRect(g_hWnd, &now);
        std::string detail = "window " + Rect(w) + " -> " + Rect(now) + ", desktop " + Rect(d) + ", cursor (" +
                             std::to_string(from.x) + ", " + std::to_string(from.y) + ") -> (" +
                             std::to_string(to.x) + ", " + std::to_string(to.y) + ")";
        if (now.left != expected.x || now.top != expected.y)
            Fail("the move is not the rule's", Now(),
                 detail + ", expected (" + std::to_string(expected.x) + ", " + std::to_string(expected.y) + ")");
        if (now.right - now.left != w.right - w.left || now.bottom - now.top != w.bottom - w.top)
            Fail("a move changed the size", Now(), detail);
        bool fitsX = now.right - now.left <= d.right - d.left;
        bool fitsY = now.bottom - now.top <= d.bottom - d.top;
        if ((fitsX ? (now.left < d.left || now.right > d.right) : now.right != d.right) ||
            (fitsY ? (now.top < d.top || now.bottom > d.bottom) : now.bottom != d.bottom))
            Fail("a move left the desktop", Now(), detail);
        if (g_ptDrag.x != to.x || g_ptDrag.y != to.y) Fail("the drag point is not the cursor", Now(), detail);
    }

    // --- The first idle call: the program has started ----------------------------

    void Install() {
        installed = true;
        oracle.Start();
        RECT r = support::WindowRect(g_hWnd);
        RECT d = support::kDesktop;
        int x = savedX.value_or(d.right - 100), y = savedY.value_or(d.bottom - 50);
        // Where the last life left it, unless that is wholly off the desktop.
        POINT start = CalcStartPosition(x, y, kSide, kSide, &d);
        if (r.left != std::min<LONG>(start.x, INT_MAX - kSide) ||
            r.top != std::min<LONG>(start.y, INT_MAX - kSide) || r.right - r.left != kSide ||
            r.bottom - r.top != kSide)
            Fail("the clock did not start where the last life left it", 0, Rect(r));
        if (g_bDispOnTop != savedFlag.value_or(1)) Fail("the flag was not read back", 0);
        port::user::FindWindowEntry(g_hWnd)->proc = [](HWND h, UINT m, WPARAM w, LPARAM l) {
            return g_life->Wrapped(h, m, w, l);
        };
        alive = true;
        CheckOnTop();
        CheckFace(true, WM_PAINT);  // drawn by UpdateWindow before the loop started
    }

    // --- The storm ---------------------------------------------------------------

    void Idle() {
        if (!installed) Install();
        if (!alive) {  // the program is on its way out: WM_QUIT is waiting
            if (++idleAfterEnd > 1000) Fail("the program did not end after WM_DESTROY", Now());
            return;
        }
        CheckOnTop();
        CheckFace(false, WM_NULL);
        if (ending || report.messages >= budget || Chance(kEndChance)) {
            End();
            return;
        }
        Storm();
    }

    std::optional<port::testing::PopupMenuInfo> Popup() { return port::testing::OpenPopupMenu(); }

    // Whether the cursor is on the popup's Exit item, or the highlight is there.
    bool OnExitItem(const std::optional<port::testing::PopupMenuInfo>& popup, bool byKey) {
        if (!popup) return false;
        POINT cursor;
        GetCursorPos(&cursor);
        for (size_t i = 0; i < popup->items.size(); ++i) {
            const auto& item = popup->items[i];
            if (item.id != IDM_EXIT) continue;
            if (byKey) return popup->highlighted == static_cast<int>(i);
            return cursor.x >= item.rect.left && cursor.x < item.rect.right && cursor.y >= item.rect.top &&
                   cursor.y < item.rect.bottom;
        }
        return false;
    }

    // Keys that choose Exit in an open popup: its accelerator, or Enter and
    // Space on its highlight.
    bool KeyEndsFromPopup(const std::optional<port::testing::PopupMenuInfo>& popup, UINT vk) {
        if (!popup) return false;
        return vk == 'X' || vk == 'x' || ((vk == VK_RETURN || vk == VK_SPACE) && OnExitItem(popup, true));
    }

    void Deliver(bool post, UINT msg, WPARAM wParam, LPARAM lParam) {
        ++report.messages;
        if (post)
            PostMessageA(g_hWnd, msg, wParam, lParam);
        else
            SendMessageA(g_hWnd, msg, wParam, lParam);
    }

    void Storm() {
        auto popup = Popup();
        if (popup) {
            if (popupMessages == 0) ++report.popups;
            ++popupMessages;
            if (Chance(0.03)) {
                ClosePopup(*popup);
                return;
            }
        } else {
            popupMessages = 0;
        }
        // A window that is neither the clock nor the popup has the focus: a
        // dialog. The storm closes it now and then, as a user would.
        HWND front = GetForegroundWindow();
        if (front != nullptr && front != g_hWnd && front != oracle.Window() &&
            (!popup || front != popup->window) && IsWindow(front) && Chance(0.05)) {
            ++report.messages;
            SendMessageA(front, WM_CLOSE, 0, 0);
            return;
        }
        int pick = Int(0, 99);
        if (pick < 10) PassTime();
        else if (pick < 60) Routed(popup);
        else if (pick < 72) Unrouted(popup);
        else if (pick < 99) Input(popup);
        else if (Chance(0.05)) ChangeDesktop();
        else PassTime();
    }

    void PassTime() {
        if (Chance(0.002)) {
            port::testing::SetLocalTime(Int(0, 23), Int(0, 59), Int(0, 59));  // the clock is set
            return;
        }
        port::testing::AdvanceTime(static_cast<DWORD>(Int(0, 2500)));
    }

    void ChangeDesktop() {
        static const RECT kDesktops[] = {{0, 0, 1280, 1024}, {0, 0, 640, 480},   {0, 0, 30, 20},
                                         {-1920, 0, 1280, 1080}, {100, 200, 900, 800}, {0, 0, 3840, 2160}};
        ++report.desktops;
        port::testing::SetDesktopRect(kDesktops[Int(0, 5)]);
    }

    // A message that the window procedure routes, with any parameters.
    void Routed(const std::optional<port::testing::PopupMenuInfo>& popup) {
        static const UINT kRouted[] = {WM_PAINT,       WM_KEYDOWN,     WM_KEYUP,     WM_COMMAND, WM_TIMER,
                                       WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP,
                                       WM_TRAYNOTIFY,  WM_MOUSEMOVE,   WM_MOUSEMOVE};
        UINT msg = kRouted[Int(0, static_cast<int>(std::size(kRouted)) - 1)];
        bool post = Chance(0.5);
        WPARAM wParam = Param();
        LPARAM lParam = static_cast<LPARAM>(Param());
        switch (msg) {
            case WM_KEYDOWN:
            case WM_KEYUP:
                if (Chance(0.2)) wParam = Chance(0.5) ? VK_APPS : VK_ESCAPE;
                // A posted key goes to an open popup, which may take it as a choice.
                if (post && popup && msg == WM_KEYDOWN && KeyEndsFromPopup(popup, static_cast<UINT>(wParam)))
                    wParam = VK_DOWN;
                break;
            case WM_COMMAND:
                if (Chance(0.2)) wParam = (wParam & ~WPARAM{0xFFFF}) | (Chance(0.7) ? IDM_TOPMOST : IDM_VERSION);
                if (LOWORD(wParam) == IDM_EXIT) wParam ^= 1;  // not the end, not now
                if (LOWORD(wParam) == IDM_TOPMOST) ++report.toggles;
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                lParam = MouseParam();
                // A posted button release over the popup's Exit item chooses it.
                if (post && popup && msg != WM_MOUSEMOVE && OnExitItem(popup, false)) post = false;
                break;
            case WM_TRAYNOTIFY:
                if (Chance(0.5)) wParam = 1;
                if (Chance(0.5)) lParam = Chance(0.5) ? WM_RBUTTONUP : Int(WM_MOUSEMOVE, WM_MOUSEWHEEL);
                break;
            default:
                break;
        }
        Deliver(post, msg, wParam, lParam);
    }

    // Messages the procedure leaves to default processing, those that carry
    // no pointer (a pointer message with a random pointer is no test of the
    // program): WM_CREATE in particular only ever comes from the system.
    void Unrouted(const std::optional<port::testing::PopupMenuInfo>& popup) {
        static const UINT kOthers[] = {WM_NULL,        WM_MOVE,       WM_SIZE,        WM_ACTIVATE,   WM_SETFOCUS,
                                       WM_KILLFOCUS,   WM_ERASEBKGND, WM_SHOWWINDOW,  WM_ENDSESSION, WM_CHAR,
                                       WM_SYSKEYDOWN,  WM_SYSKEYUP,   WM_SYSCOMMAND,  WM_RBUTTONDOWN,
                                       WM_MBUTTONDOWN, WM_MBUTTONUP,  WM_MOUSEWHEEL,  WM_CAPTURECHANGED,
                                       WM_LBUTTONDBLCLK, WM_USER,     WM_APP};
        UINT msg = kOthers[Int(0, static_cast<int>(std::size(kOthers)) - 1)];
        if (msg == WM_USER || msg == WM_APP) msg += static_cast<UINT>(Int(0, 200));
        if (msg == WM_TRAYNOTIFY) msg = WM_APP;
        bool post = Chance(0.5);
        WPARAM wParam = Param();
        LPARAM lParam = static_cast<LPARAM>(Param());
        if (msg == WM_SYSKEYDOWN && Chance(0.1)) wParam = VK_F4;
        if (msg == WM_SYSKEYDOWN && wParam == VK_F4) lParam &= ~(LPARAM{1} << 29);  // Alt+F4 ends it
        if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) wParam ^= 0x10;
        if (post && popup && msg == WM_SYSKEYDOWN && KeyEndsFromPopup(popup, static_cast<UINT>(wParam)))
            wParam = VK_UP;
        Deliver(post, msg, wParam, lParam);
    }

    // Input as the display delivers it.
    void Input(const std::optional<port::testing::PopupMenuInfo>& popup) {
        ++report.messages;
        RECT r = support::WindowRect(g_hWnd);
        switch (Int(0, 10)) {
            case 10: {
                // An expose: part of the clock, all of it, or nothing of it needs painting.
                RECT part{Int(-60, 60), Int(-60, 60), Int(-60, 110), Int(-60, 110)};
                InvalidateRect(g_hWnd, Chance(0.3) ? nullptr : &part, Chance(0.5));
                break;
            }
            case 0:
            case 1:
            case 2: {
                POINT to{static_cast<LONG>(Saturate(int64_t{r.left} + Int(-100, 150))),
                         static_cast<LONG>(Saturate(int64_t{r.top} + Int(-100, 150)))};
                if (Chance(0.1)) to = POINT{Int(INT_MIN / 2, INT_MAX / 2), Int(INT_MIN / 2, INT_MAX / 2)};
                if (Chance(0.05)) to = POINT{Chance(0.5) ? INT_MIN : INT_MAX, Chance(0.5) ? INT_MIN : INT_MAX};
                port::testing::MouseMoveTo(to.x, to.y);
                break;
            }
            case 3:
                port::testing::MouseDown(Int(0, 2));
                break;
            case 4: {
                int button = Int(0, 2);
                if (button != 2 && OnExitItem(popup, false)) button = 2;  // a release there chooses Exit
                port::testing::MouseUp(button);
                break;
            }
            case 5:
            case 6: {
                static const UINT kKeys[] = {VK_APPS, VK_ESCAPE, VK_RETURN, VK_SPACE, VK_UP,
                                             VK_DOWN, VK_MENU,   VK_F10,    'T',      'A'};
                UINT vk = Chance(0.6) ? kKeys[Int(0, 9)] : static_cast<UINT>(Int(1, 254));
                if (vk == VK_F4 || KeyEndsFromPopup(popup, vk)) vk = VK_DOWN;
                if (Chance(0.5)) port::testing::KeyDown(vk);
                else port::testing::KeyUp(vk);
                break;
            }
            default: {
                UINT id = Chance(0.7) ? 1 : U32();
                UINT mouse = Chance(0.4) ? WM_RBUTTONUP : static_cast<UINT>(Int(WM_MOUSEMOVE, WM_MOUSEWHEEL));
                if (Chance(0.05)) mouse = U32();
                port::testing::NotifyIconMouse(g_hWnd, id, mouse);
                break;
            }
        }
    }

    void ClosePopup(const port::testing::PopupMenuInfo& popup) {
        ++report.messages;
        switch (Int(0, 3)) {
            case 0:
                ++report.toggles;
                port::testing::ChoosePopupItem(IDM_TOPMOST, Int(0, 1));
                break;
            case 1:
                port::testing::ChoosePopupItem(IDM_VERSION, Int(0, 1));
                break;
            case 2:
                port::testing::MouseMoveTo(popup.rect.left - 5, popup.rect.top - 5);  // a click elsewhere
                port::testing::MouseDown(0);
                port::testing::MouseUp(0);
                break;
            default:
                port::testing::KeyDown(VK_ESCAPE);
                port::testing::KeyUp(VK_ESCAPE);
                break;
        }
    }

    // --- The end -------------------------------------------------------------------

    // Takes one of the roads to the end; an attempt that the state of the
    // moment turns aside (Alt+F4 while the popup holds the keyboard) is
    // followed by another at the next idle call.
    void End() {
        if (!ending) {
            ending = true;
            report.planned = true;
        }
        ++report.messages;
        auto popup = Popup();
        int road = ++endAttempts > 3 ? 0 : Int(0, 9);
        bool post = Chance(0.5);
        auto deliver = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
            post ? PostMessageA(g_hWnd, msg, wParam, lParam) : SendMessageA(g_hWnd, msg, wParam, lParam);
        };
        switch (road) {
            case 0:
                chosen = Ending::Close;
                deliver(WM_CLOSE, 0, 0);
                break;
            case 1:
                chosen = Ending::ExitCommand;
                deliver(WM_COMMAND, (U64() & ~WPARAM{0xFFFF}) | IDM_EXIT, static_cast<LPARAM>(Param()));
                break;
            case 2:
                chosen = Ending::QueryEndSession;
                deliver(WM_QUERYENDSESSION, Param(), static_cast<LPARAM>(Param()));
                break;
            case 3:
                chosen = Ending::SessionEnd;
                port::testing::EndSession();
                break;
            case 4:
                chosen = Ending::AltF4;
                port::testing::KeyDown(VK_MENU);
                port::testing::KeyDown(VK_F4);
                port::testing::KeyUp(VK_F4);
                port::testing::KeyUp(VK_MENU);
                break;
            case 5:
                chosen = Ending::SysCommandClose;
                deliver(WM_SYSCOMMAND, SC_CLOSE | static_cast<WPARAM>(Int(0, 15)), 0);
                break;
            case 6:
                chosen = Ending::DestroyMessage;
                deliver(WM_DESTROY, Param(), static_cast<LPARAM>(Param()));
                break;
            default:
                if (popup) {
                    chosen = Ending::ExitFromPopup;
                    if (Chance(0.5)) {
                        port::testing::ChoosePopupItem(IDM_EXIT, Int(0, 1));
                    } else {
                        port::testing::KeyDown('X');
                        port::testing::KeyUp('X');
                    }
                } else {
                    // Open the popup now; the next attempt may choose from it.
                    port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
                }
                break;
        }
    }

    // --- After WinMain has returned -------------------------------------------------

    void CheckAfter(int code) {
        long at = report.messages;
        if (code != 0) Fail("WinMain's exit code", at, std::to_string(code));
        if (alive || !installed) Fail("the program ended without WM_DESTROY", at);
        if (!port::testing::DebugLines().empty())
            Fail("something was reported", at, port::testing::DebugLines().front());
        oracle.Stop();
        bool windowStays = IsWindow(g_hWnd) != FALSE;  // a bare WM_DESTROY leaves it
        report.ending = windowStays ? Ending::DestroyMessage : report.planned ? chosen : Ending::None;
        size_t windows = port::testing::LiveWindows();
        if (windows != (windowStays ? 1u : 0u) || port::testing::LiveMenus() != 0 ||
            port::testing::LiveTimers() != 0 || !port::testing::NotifyIcons().empty() ||
            port::testing::LiveGdiObjects() != 0 || port::testing::LiveDcs() != 0 ||
            port::testing::OpenKeyHandles() != 1)
            Fail("objects left after the end", at,
                 "windows " + std::to_string(windows) + ", menus " + std::to_string(port::testing::LiveMenus()) +
                     ", timers " + std::to_string(port::testing::LiveTimers()) + ", GDI objects " +
                     std::to_string(port::testing::LiveGdiObjects()) + ", DCs " +
                     std::to_string(port::testing::LiveDcs()) + ", key handles " +
                     std::to_string(port::testing::OpenKeyHandles()));
        if (support::ReadDword("x") != destroyedAt.left || support::ReadDword("y") != destroyedAt.top ||
            support::ReadDword("bDispOnTop") != flagAtDestroy)
            Fail("the saved place or flag is not the window's", at, Rect(destroyedAt));
    }
};

}  // namespace

LifeReport RunLife(uint64_t seed, long budget) {
    Life life(seed, budget);
    g_life = &life;
    life.savedX = support::ReadDword("x");
    life.savedY = support::ReadDword("y");
    life.savedFlag = support::ReadDword("bDispOnTop");
    port::testing::SetDesktopRect(support::kDesktop);
    port::testing::SetLocalTime(life.Int(0, 23), life.Int(0, 59), life.Int(0, 59));
    g_hInst = port::testing::Instance();
    port::testing::SetIdleHook([&life] { life.Idle(); });
    static char commandLine[] = "";
    int code = WinMain(port::testing::Instance(), nullptr, commandLine, SW_SHOWDEFAULT);
    port::testing::SetIdleHook(nullptr);
    life.CheckAfter(code);
    g_life = nullptr;
    return life.report;
}

}  // namespace storm
