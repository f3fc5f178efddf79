// GetMessageA and the posted queue. Retrieval follows the system's order:
// posted messages, then the quit message, then input, then paints, then
// timers; sent messages (such as the session-end query) are handled first.
#include "user/queue.h"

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
    std::deque<InputEvent> input;
    bool quit = false;
    int quitCode = 0;
    bool sessionEnd = false;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(clock::NowMs()), CursorPosition()};
}

// The session-end query goes to every top-level window; each closes or not
// as it likes. Windows that answer FALSE keep the session going, so the
// others are then told it did not end.
void EndSession() {
    std::vector<HWND> windows = TopLevelWindows();
    bool ending = true;
    for (HWND hwnd : windows)
        if (FindWindowEntry(hwnd) != nullptr && !SendMessageA(hwnd, WM_QUERYENDSESSION, 0, 0)) ending = false;
    for (HWND hwnd : windows)
        if (FindWindowEntry(hwnd) != nullptr) SendMessageA(hwnd, WM_ENDSESSION, ending, 0);
}

bool TakePaint(MSG& msg) {
    for (HWND hwnd : TopLevelOrder()) {
        Window* window = FindWindowEntry(hwnd);
        if (window != nullptr && window->visible && window->update) {
            msg = Make(hwnd, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

}  // namespace

void QueueInput(const InputEvent& event) { TheQueue().input.push_back(event); }
void QueueSessionEnd() { TheQueue().sessionEnd = true; }

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL; }
bool IsInputMessage(UINT message) {
    return IsMouseMessage(message) || (message >= WM_KEYDOWN && message <= WM_SYSCHAR);
}

void ForgetWindow(HWND hwnd) {
    auto& posted = TheQueue().posted;
    std::erase_if(posted, [&](const MSG& m) { return m.hwnd == hwnd; });
}

bool RetrieveMessage(MSG& msg, bool wait) {
    Queue& q = TheQueue();
    bool looked = false;  // whether the display was asked since the call began
    for (;;) {
        if (q.sessionEnd) {
            q.sessionEnd = false;
            EndSession();
            continue;
        }
        if (!q.posted.empty()) {
            msg = q.posted.front();
            q.posted.pop_front();
            return true;
        }
        if (q.quit) {
            q.quit = false;
            msg = Make(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            return true;
        }
        while (!q.input.empty()) {
            InputEvent event = q.input.front();
            q.input.pop_front();
            if (TranslateInput(event, msg)) return true;
        }
        bool paint = TakePaint(msg);
        uint64_t now = clock::NowUs();
        // A program whose timers are always due (a tick that takes longer
        // than its period) still gets its input: what has arrived since the
        // display was last asked comes before a paint or a timer.
        if (!looked && (paint || AnyTimerDue(now))) {
            looked = true;
            if (const auto take = display::Current().TakeArrived) take();
            continue;
        }
        if (paint) return true;
        if (TakeDueTimer(now, msg)) return true;
        if (!wait) return false;
        display::Current().Wait(MsUntilNextTimer(now));
        looked = true;
    }
}

}  // namespace port::user

using namespace port::user;

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (msg == nullptr) return -1;
    // The program asks for every message of the thread; a filter is honoured
    // by setting aside what does not match.
    // A vector, unlike a deque, allocates nothing until something is set aside.
    std::vector<MSG> skipped;
    for (;;) {
        RetrieveMessage(*msg, true);
        bool windowMatches = hwnd == nullptr || msg->hwnd == hwnd || msg->message == WM_QUIT;
        bool rangeMatches = (first == 0 && last == 0) || (msg->message >= first && msg->message <= last) ||
                            msg->message == WM_QUIT;
        if (windowMatches && rangeMatches) break;
        skipped.push_back(*msg);
    }
    auto& posted = TheQueue().posted;
    posted.insert(posted.begin(), skipped.begin(), skipped.end());
    return msg->message == WM_QUIT ? 0 : 1;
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
