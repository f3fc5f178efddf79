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

// Takes the next message: posted, quit, input, paint, then timer. With
// `wait`, blocks (or on a virtual clock moves time on) until one is there;
// without it, returns false when nothing is ready.
bool RetrieveMessage(MSG& msg, bool wait);

bool IsInputMessage(UINT message);
bool IsMouseMessage(UINT message);

// Drops what is queued for a window that is being destroyed.
void ForgetWindow(HWND hwnd);

}  // namespace port::user
