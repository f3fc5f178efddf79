// LoadCursorA: the system's standard cursors. The host draws no cursor of
// its own; the handle is a shared system object, never freed.
#include "user/icons.h"

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance != nullptr || name != IDC_ARROW) return nullptr;
    static HICON arrow = nullptr;
    if (port::user::Icons().Find(arrow) == nullptr) {
        auto icon = std::make_unique<port::user::Icon>();
        icon->system = true;
        arrow = port::ToHandle<HICON>(port::user::Icons().Add(std::move(icon)));
    }
    return arrow;
}
