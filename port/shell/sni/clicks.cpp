// The host's clicks, waiting and running.
#include "shell/sni/clicks.h"

#include <algorithm>
#include <vector>

#include "shell/icon_menu.h"
#include "shell/notify_icon.h"
#include "shell/sni/bus.h"
#include "user/input.h"
#include "user/queue.h"

namespace port::shell::sni {
namespace {

// More distinct targets than an icon and its menu have is a host gone wrong.
constexpr size_t kMaxWaiting = 16;

std::vector<HostClick> g_waiting;  // a few at most: taken from the front
std::vector<HostClick> g_running;  // delivered, not yet returned

bool SameTarget(const HostClick& a, const HostClick& b) {
    return a.owner == b.owner && a.id == b.id && a.down == b.down && a.command == b.command;
}

bool Busy(const HostClick& click) {
    auto same = [&](const HostClick& other) { return SameTarget(click, other); };
    return std::any_of(g_waiting.begin(), g_waiting.end(), same) ||
           std::any_of(g_running.begin(), g_running.end(), same);
}

// The message retrieval's hook: delivers the first click waiting.
bool DeliverOne() {
    if (g_waiting.empty() || Dispatching()) return false;
    HostClick click = g_waiting.front();
    g_waiting.erase(g_waiting.begin());
    if (FindNotifyIcon(click.owner, click.id) == nullptr) return true;
    g_running.push_back(click);
    if (click.command != 0) {
        ChooseFromIconMenu(click.owner, click.id, click.command);
    } else {
        user::SetCursorPosition(click.at);
        NotifyIconEvent(click.owner, click.id, click.down, Delivery::Sent);
        NotifyIconEvent(click.owner, click.id, click.up, Delivery::Sent);
    }
    auto done = std::find_if(g_running.rbegin(), g_running.rend(),
                             [&](const HostClick& other) { return SameTarget(click, other); });
    if (done != g_running.rend()) g_running.erase(std::next(done).base());
    return true;
}

}  // namespace

void QueueClick(const HostClick& click) {
    if (g_waiting.size() >= kMaxWaiting || Busy(click)) return;
    g_waiting.push_back(click);
}

void SetClickDelivery() {
    user::SetIncomingSendsHandler(DeliverOne);
}

}  // namespace port::shell::sni
