// The switch between the tray protocols. The session bus is asked only on
// a real display: the headless one (tests, scenarios) keeps its icons in
// memory and must never put them on the desktop of whoever runs the tests.
#include "shell/tray_route.h"

#include <utility>
#include <vector>

#include "display/display.h"
#include "shell/notify_icon.h"
#include "user/input.h"
#include "user/window.h"
#ifdef PORT_HAVE_SNI
#include "shell/sni/sni.h"
#endif

namespace port::shell {
namespace {

bool OnRealDisplay() {
    return &display::Current() != &display::Headless();
}

bool Hosted() {
#ifdef PORT_HAVE_SNI
    return OnRealDisplay() && sni::Hosted();
#else
    return false;
#endif
}

void DisplayShows(HWND owner, UINT id) {
    if (display::Current().NotifyIconChanged != nullptr)
        display::Current().NotifyIconChanged(owner, id);
}

void DisplayWithdraws(HWND owner, UINT id) {
    if (display::Current().NotifyIconRemoved != nullptr)
        display::Current().NotifyIconRemoved(owner, id);
}

void ItemWithdraws(HWND owner, UINT id) {
#ifdef PORT_HAVE_SNI
    sni::Withdraw(owner, id);
#else
    (void)owner, (void)id;
#endif
}

}  // namespace

void ShowIcon(HWND owner, UINT id) {
#ifdef PORT_HAVE_SNI
    // Shown once the bus has said which tray it goes to (RerouteIcons).
    if (OnRealDisplay() && sni::Deciding()) return;
#endif
    if (Hosted()) {
        DisplayWithdraws(owner, id);
#ifdef PORT_HAVE_SNI
        sni::Show(owner, id);
#endif
        return;
    }
    ItemWithdraws(owner, id);
    DisplayShows(owner, id);
}

void WithdrawIcon(HWND owner, UINT id) {
    ItemWithdraws(owner, id);
    DisplayWithdraws(owner, id);
}

void RerouteIcons() {
    // By window and id, each record found again as it is shown.
    std::vector<std::pair<HWND, UINT>> keys;
    for (const NotifyIcon* icon : NotifyIcons()) keys.emplace_back(icon->owner, icon->id);
    for (auto [owner, id] : keys) ShowIcon(owner, id);
}

void TrayAppeared() {
    UINT message = RegisterWindowMessageA("TaskbarCreated");
    if (message == 0) return;
    // Posted, as a broadcast is: each window hears of it from its own loop.
    for (HWND hwnd : user::TopLevelOrder()) {
        const user::Window* window = user::FindWindowEntry(hwnd);
        if (window != nullptr && !window->desktop && window->parent == nullptr)
            PostMessageA(hwnd, message, 0, 0);
    }
}

}  // namespace port::shell
