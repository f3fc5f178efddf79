// _NET_WM_ICON: the pictures a window manager shows for a top-level window
// (in its switcher, task list or title bar), from the window's icon as the
// layer has it (user/window_icon.cpp).
#include "display/x11/x11.h"
#include "user/icons.h"
#include "user/window.h"

namespace port::display::x11 {

void SetWindowIcon(::Window xid, const user::Window& window) {
    Display* dpy = Dpy();
    if (dpy == nullptr) return;
    // Asked afresh: once per window made, and right for whichever server.
    Atom netWmIcon = XInternAtom(dpy, "_NET_WM_ICON", False);
    // The property is a list of width, height and the ARGB pixels, one
    // CARDINAL each, for every size; 32-bit items travel as longs.
    std::vector<long> items;
    for (const user::IconPicture& picture : user::WindowIconPictures(window)) {
        items.push_back(picture.width);
        items.push_back(picture.height);
        items.insert(items.end(), picture.argb.begin(), picture.argb.end());
    }
    if (items.empty())
        XDeleteProperty(dpy, xid, netWmIcon);
    else
        SetProperty32(xid, netWmIcon, XA_CARDINAL, items.data(), static_cast<int>(items.size()));
}

}  // namespace port::display::x11
