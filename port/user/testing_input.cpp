// Test-facing input, session end, message pumping and object counts.
#include "port/testing.h"
#include "user/input.h"
#include "user/queue.h"
#include "user/timers.h"
#include "user/window.h"

namespace port::testing {

using user::InputEvent;

namespace {
// Where the pointer is on the display: ahead of the cursor position that the
// program sees, which moves as the queued input is taken.
POINT g_pointer{0, 0};
}  // namespace

void MouseMoveTo(int x, int y) {
    g_pointer = POINT{x, y};
    user::QueueInput(InputEvent{InputEvent::MouseMove, g_pointer, 0, 0});
}
void MouseDown(int button) { user::QueueInput(InputEvent{InputEvent::ButtonDown, g_pointer, button, 0}); }
void MouseUp(int button) { user::QueueInput(InputEvent{InputEvent::ButtonUp, g_pointer, button, 0}); }
void KeyDown(UINT vk) { user::QueueInput(InputEvent{InputEvent::KeyDown, POINT{0, 0}, 0, vk}); }
void KeyUp(UINT vk) { user::QueueInput(InputEvent{InputEvent::KeyUp, POINT{0, 0}, 0, vk}); }
void EndSession() { user::QueueSessionEnd(); }

bool RunUntilIdle(int* exitCode) {
    MSG msg;
    while (user::RetrieveMessage(msg, false)) {
        if (msg.message == WM_QUIT) {
            if (exitCode != nullptr) *exitCode = static_cast<int>(msg.wParam);
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

size_t LiveWindows() {
    size_t count = 0;
    user::Windows().ForEach([&](uintptr_t, const user::Window& w) { count += w.desktop ? 0 : 1; });
    return count;
}

size_t LiveTimers() { return user::LiveTimers(); }

size_t DefaultProcessingCount(UINT message) { return user::DefaultProcessingCount(message); }

}  // namespace port::testing
