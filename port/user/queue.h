// The thread's message queue: posted messages, the quit flag, input from the
// display, paints and timers, retrieved in the system's order of priority.
// Modal loops (menus, dialogs) retrieve through the same queue.
#pragma once

#include <functional>

#include <windows.h>

namespace port::user {

// An input event as the display delivers it, in screen coordinates. It is
// turned into a window message (and its target chosen) when it is retrieved.
struct InputEvent {
    enum Type { MouseMove, ButtonDown, ButtonUp, KeyDown, KeyUp } type;
    POINT screen{0, 0};
    int button = 0;  // 0 left, 1 right, 2 middle
    UINT vk = 0;
};

void QueueInput(const InputEvent& event);
void QueueSessionEnd();

// What reaches the thread from outside as messages sent from another
// thread would (a tray host's clicks) is handed over at the start of each
// retrieval, before anything posted, as the system delivers such messages
// inside GetMessage, PeekMessage and the modal loops. The handler delivers
// one and returns true, or returns false when nothing waits; null for none.
void SetIncomingSendsHandler(bool (*handler)());

// The filter of GetMessageA and PeekMessageA: a window (null for any, -1
// for the thread's own messages, which have none) and a range of messages
// (0, 0 for all). A window's filter takes its children's messages too.
struct MessageFilter {
    HWND hwnd = nullptr;
    UINT first = 0;
    UINT last = 0;
    bool Matches(HWND target, UINT message) const;
    bool All() const { return hwnd == nullptr && first == 0 && last == 0; }
};

// Takes the next message that the filter lets through: posted, quit, input,
// paint, then timer. With `wait`, blocks (or on a virtual clock moves time
// on) until one is there; without it, returns false when nothing is ready.
// Without `remove` the message is left where it was (a paint and a timer
// are made again whenever they are looked at, as long as they stand).
bool RetrieveMessage(MSG& msg, bool wait, const MessageFilter& filter = {}, bool remove = true);

bool IsInputMessage(UINT message);
bool IsMouseMessage(UINT message);

// Drops what is queued for a window that is being destroyed.
void ForgetWindow(HWND hwnd);

}  // namespace port::user
