// The screen's size changing while the program runs: a RandR resize
// (xrandr --fb, a monitor unplugged) reaches the root window's clients as a
// ConfigureNotify of the root. The desktop takes the new size, and windows
// it leaves wholly outside come back just inside it.
#include "display/x11/x11.h"
#include "user/input.h"

namespace port::display::x11 {

void ScreenResized(const XConfigureEvent& event) {
    RECT before = Desktop();
    SetDesktopSize(event.width, event.height);
    RECT after = Desktop();
    if (after.right != before.right || after.bottom != before.bottom) user::BringBackLostWindows();
}

}  // namespace port::display::x11
