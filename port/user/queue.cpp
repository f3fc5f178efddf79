// GetMessageA, PeekMessageA and the posted queue. Retrieval follows the
// system's order: posted messages, then the quit message, then input, then
// paints, then timers; sent messages (such as the session-end query) are
// handled first. A filter takes the first message it lets through from each
// source in that order and leaves the rest where they are.
#include "user/queue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "display/display.h"
#include "kernel/clock.h"
#include "user/input.h"
#include "user/timers.h"
#include "user/window.h"

namespace port::user {
namespace {

struct Queue {
    std::deque<MSG> posted;
    // Input already turned into messages, its window chosen: what a filter
    // looked past, or what a look without removing saw.
    std::deque<MSG> ready;
    std::deque<InputEvent> input;
    bool quit = false;
    int quitCode = 0;
    bool sessionEnd = false;
};

bool (*g_incomingSends)() = nullptr;

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(clock::NowMs()), CursorPosition()};
}

// The session-end query goes to every top-level window; each closes or not
// as it likes. Windows that answer FALSE keep the session going, so the
// others are then told it did not end. Once the windows that are left have
// been told that it does end, the process ends, as on Windows: a program
// saves in WM_ENDSESSION and is not asked to return from its loop. (One
// that closed at the query, as the clock does, leaves its loop itself.)
void EndSession() {
    std::vector<HWND> windows = TopLevelWindows();
    bool ending = true;
    for (HWND hwnd : windows)
        if (FindWindowEntry(hwnd) != nullptr && !SendMessageA(hwnd, WM_QUERYENDSESSION, 0, 0)) ending = false;
    bool told = false;
    for (HWND hwnd : windows) {
        if (FindWindowEntry(hwnd) == nullptr) continue;
        SendMessageA(hwnd, WM_ENDSESSION, ending, 0);
        told = true;
    }
    if (ending && told) {
        (void)std::fflush(nullptr);  // nothing to be done if it fails: the process ends either way
        std::_Exit(0);
    }
}

bool NeedsPaint(const Window& window) { return window.visible && window.update.has_value(); }

// The first window of `top`'s family, itself before its children (in the
// order they were made), that needs painting and that the filter lets
// through. Hidden windows hide their children.
HWND PaintTarget(HWND top, const std::vector<std::pair<HWND, const Window*>>& windows,
                 const MessageFilter& filter) {
    const Window* window = FindWindowEntry(top);
    if (window == nullptr || !window->visible) return nullptr;
    if (NeedsPaint(*window) && filter.Matches(top, WM_PAINT)) return top;
    for (const auto& [child, entry] : windows)
        if (entry->parent == top)
            if (HWND found = PaintTarget(child, windows, filter)) return found;
    return nullptr;
}

bool TakePaint(MSG& msg, const MessageFilter& filter) {
    // Most of the time only top-level windows need painting: the children
    // are looked through only when one of them does.
    bool childWaits = false;
    Windows().ForEach([&](uintptr_t, const Window& w) { childWaits = childWaits || (w.parent && w.update); });
    if (!childWaits) {
        for (HWND hwnd : TopLevelOrder()) {
            Window* window = FindWindowEntry(hwnd);
            if (window != nullptr && NeedsPaint(*window) && filter.Matches(hwnd, WM_PAINT)) {
                msg = Make(hwnd, WM_PAINT, 0, 0);
                return true;
            }
        }
        return false;
    }
    std::vector<std::pair<HWND, const Window*>> windows;
    Windows().ForEach([&](uintptr_t value, const Window& w) { windows.emplace_back(port::ToHandle<HWND>(value), &w); });
    std::sort(windows.begin(), windows.end(),
              [](const auto& a, const auto& b) { return a.second->serial < b.second->serial; });
    for (HWND top : TopLevelOrder()) {
        if (HWND hwnd = PaintTarget(top, windows, filter)) {
            msg = Make(hwnd, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

// The first message of `messages` that the filter lets through, taken out
// when `remove`.
bool TakeFrom(std::deque<MSG>& messages, MSG& msg, const MessageFilter& filter, bool remove) {
    auto it = filter.All() ? messages.begin()
                           : std::find_if(messages.begin(), messages.end(),
                                          [&](const MSG& m) { return filter.Matches(m.hwnd, m.message); });
    if (it == messages.end()) return false;
    msg = *it;
    if (remove) messages.erase(it);
    return true;
}

// Input: the display's events turn into messages one by one as they are
// taken. A filter that does not let the next one through leaves it ready
// for a later call, its window chosen.
bool TakeInput(Queue& q, MSG& msg, const MessageFilter& filter, bool remove) {
    if (TakeFrom(q.ready, msg, filter, remove)) return true;
    while (!q.input.empty()) {
        InputEvent event = q.input.front();
        q.input.pop_front();
        MSG made;
        if (!TranslateInput(event, made)) continue;
        if (remove && filter.Matches(made.hwnd, made.message)) {
            msg = made;
            return true;
        }
        q.ready.push_back(made);
        if (filter.Matches(made.hwnd, made.message)) {
            msg = made;
            return true;
        }
    }
    return false;
}

bool IsWithin(HWND hwnd, HWND ancestor) {
    for (int depth = 0; hwnd != nullptr && depth < 64; ++depth) {
        if (hwnd == ancestor) return true;
        Window* window = FindWindowEntry(hwnd);
        hwnd = window != nullptr ? window->parent : nullptr;
    }
    return false;
}

}  // namespace

void QueueInput(const InputEvent& event) { TheQueue().input.push_back(event); }
void QueueSessionEnd() { TheQueue().sessionEnd = true; }
void SetIncomingSendsHandler(bool (*handler)()) { g_incomingSends = handler; }

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL; }
bool IsInputMessage(UINT message) {
    return IsMouseMessage(message) || (message >= WM_KEYDOWN && message <= WM_SYSCHAR);
}

void ForgetWindow(HWND hwnd) {
    std::erase_if(TheQueue().posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(TheQueue().ready, [&](const MSG& m) { return m.hwnd == hwnd; });
}

bool MessageFilter::Matches(HWND target, UINT message) const {
    // The quit message comes whatever the filter.
    if (message == WM_QUIT) return true;
    if ((first != 0 || last != 0) && (message < first || message > last)) return false;
    if (hwnd == nullptr) return true;
    if (hwnd == reinterpret_cast<HWND>(-1)) return target == nullptr;
    return IsWithin(target, hwnd);
}

bool RetrieveMessage(MSG& msg, bool wait, const MessageFilter& filter, bool remove) {
    Queue& q = TheQueue();
    bool looked = false;  // whether the display was asked since the call began
    for (;;) {
        if (q.sessionEnd) {
            q.sessionEnd = false;
            EndSession();
            continue;
        }
        if (g_incomingSends != nullptr && g_incomingSends()) continue;
        if (TakeFrom(q.posted, msg, filter, remove)) return true;
        if (q.quit) {
            if (remove) q.quit = false;
            msg = Make(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            return true;
        }
        if (TakeInput(q, msg, filter, remove)) return true;
        bool paint = TakePaint(msg, filter);
        uint64_t now = clock::NowUs();
        // A program whose timers are always due (a tick that takes longer
        // than its period) still gets its input: what has arrived since the
        // display was last asked comes before a paint or a timer.
        if (!looked && (paint || AnyTimerDue(now, filter))) {
            looked = true;
            if (const auto take = display::Current().TakeArrived) take();
            continue;
        }
        if (paint) return true;
        if (TakeDueTimer(now, msg, filter, remove)) return true;
        if (!wait) return false;
        // Only what the filter lets through ends the wait: a timer of
        // another window, due and left standing, must not make it spin.
        display::Current().Wait(MsUntilNextTimer(now, filter));
        looked = true;
    }
}

}  // namespace port::user

using namespace port::user;

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (msg == nullptr) return -1;
    if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1) && FindWindowEntry(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    RetrieveMessage(*msg, true, MessageFilter{hwnd, first, last}, true);
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (msg == nullptr) return FALSE;
    if (hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1) && FindWindowEntry(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return RetrieveMessage(*msg, false, MessageFilter{hwnd, first, last}, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != nullptr && FindWindowEntry(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    TheQueue().posted.push_back(Make(hwnd, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    TheQueue().quit = true;
    TheQueue().quitCode = exitCode;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Anybody can post a WM_TIMER: its lParam is called only when it is the
        // callback of a live timer; any other goes to the window like a plain tick.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (IsTimerCallback(msg->hwnd, msg->wParam, proc)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
    }
    if (msg->hwnd == nullptr) return 0;
    Window* window = FindWindowEntry(msg->hwnd);
    if (window == nullptr || window->proc == nullptr) return 0;
    return window->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    char c = CharacterOfKey(static_cast<UINT>(msg->wParam));
    if (c == 0) return FALSE;
    UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    TheQueue().posted.push_front(Make(msg->hwnd, charMessage, static_cast<unsigned char>(c), msg->lParam));
    return TRUE;
}
