// The modal loop shared by popup menus and dialog boxes.
#include "user/modal.h"

#include "user/queue.h"

namespace port::user {

void RunModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& intercept,
                  const std::function<void()>& idle) {
    MSG msg;
    while (!done()) {
        if (!idle || !RetrieveMessage(msg, false)) {
            if (idle) {
                idle();
                if (done()) return;
            }
            RetrieveMessage(msg, true);
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (intercept && intercept(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace port::user
