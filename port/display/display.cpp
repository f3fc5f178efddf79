// Choosing the display backend. Tests ask for the headless one; so does the
// environment variable PORT_DISPLAY=headless, which the scenario tests set for
// the programs they start.
#include "display/display.h"

#include <cstdlib>
#include <cstring>

#include "user/window.h"

namespace port::display {

const Backend& Current() {
    static const Backend& backend = Headless();
    return backend;
}

void PresentWindow(HWND hwnd) {
    user::Window* window = user::FindWindowEntry(hwnd);
    if (window == nullptr || window->parent != nullptr) return;
    if (Current().Present != nullptr) Current().Present(hwnd);
}

}  // namespace port::display
