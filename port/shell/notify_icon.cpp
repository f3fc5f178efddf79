// Shell_NotifyIconA: NIM_ADD, NIM_MODIFY and NIM_DELETE, by window and id.
#include "shell/notify_icon.h"

#include <algorithm>
#include <list>

#include <shellapi.h>

#include "kernel/faults.h"
#include "shell/tray_route.h"
#include "user/icons.h"
#include "user/window.h"

namespace port::shell {
namespace {

std::list<NotifyIcon>& Icons() {
    static std::list<NotifyIcon> icons;
    return icons;
}

// After the routes have withdrawn it: they let go of what they keep on
// the record first.
void Erase(HWND owner, UINT id) {
    Icons().remove_if([&](const NotifyIcon& icon) { return icon.owner == owner && icon.id == id; });
}

// The first layout of the record, which every caller provides.
constexpr DWORD kFirstLayoutSize = offsetof(NOTIFYICONDATAA, szTip) + 64;

void Apply(NotifyIcon& icon, const NOTIFYICONDATAA& data) {
    if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) {
        const user::Icon* image = user::Icons().Find(data.hIcon);
        icon.image = image != nullptr ? image->image : gdi::Surface{};
        icon.transparent = image != nullptr ? image->transparent : std::vector<bool>{};
        icon.source = image != nullptr ? image->source : user::IconSource{};
    }
    if (data.uFlags & NIF_TIP) {
        // The tip is read within its 64 bytes, terminated or not.
        const char* tip = data.szTip;
        icon.tip.assign(tip, std::find(tip, tip + sizeof data.szTip, '\0'));
    }
}

}  // namespace

NotifyIcon* FindNotifyIconIf(const std::function<bool(const NotifyIcon&)>& match) {
    for (NotifyIcon& icon : Icons())
        if (match(icon)) return &icon;
    return nullptr;
}

NotifyIcon* FindNotifyIcon(HWND owner, UINT id) {
    return FindNotifyIconIf(
        [&](const NotifyIcon& icon) { return icon.owner == owner && icon.id == id; });
}

std::vector<NotifyIcon*> NotifyIcons() {
    std::vector<NotifyIcon*> all;
    for (NotifyIcon& icon : Icons()) all.push_back(&icon);
    return all;
}

void NotifyIconEvent(HWND owner, UINT id, UINT mouseMessage, Delivery delivery) {
    const NotifyIcon* icon = FindNotifyIcon(owner, id);
    if (icon == nullptr || icon->callbackMessage == 0) return;
    if (delivery == Delivery::Sent)
        SendMessageA(owner, icon->callbackMessage, id, static_cast<LPARAM>(mouseMessage));
    else
        PostMessageA(owner, icon->callbackMessage, id, static_cast<LPARAM>(mouseMessage));
}

void ForgetNotifyIcons(HWND owner) {
    // One at a time, found again each time rather than walked.
    auto owned = [&](const NotifyIcon& icon) { return icon.owner == owner; };
    while (const NotifyIcon* icon = FindNotifyIconIf(owned)) {
        UINT id = icon->id;
        WithdrawIcon(owner, id);
        Erase(owner, id);
    }
}

}  // namespace port::shell

using namespace port::shell;

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
    if (data == nullptr || data->cbSize < kFirstLayoutSize) return FALSE;
    if (port::user::FindWindowEntry(data->hWnd) == nullptr && message != NIM_DELETE) return FALSE;
    if (port::ShouldFail("Shell_NotifyIconA")) return FALSE;
    NotifyIcon* existing = FindNotifyIcon(data->hWnd, data->uID);
    switch (message) {
        case NIM_ADD: {
            if (existing != nullptr) return FALSE;
            // The icons go with their window: the window room tells us.
            port::user::SetWindowGoneHandler(ForgetNotifyIcons);
            NotifyIcon icon{data->hWnd, data->uID, 0, {}, {}, {}, {}, {}, {}};
            Apply(icon, *data);
            Icons().push_back(std::move(icon));
            ShowIcon(data->hWnd, data->uID);
            return TRUE;
        }
        case NIM_MODIFY:
            if (existing == nullptr) return FALSE;
            Apply(*existing, *data);
            ShowIcon(data->hWnd, data->uID);
            return TRUE;
        case NIM_DELETE:
            if (existing == nullptr) return FALSE;
            WithdrawIcon(data->hWnd, data->uID);
            Erase(data->hWnd, data->uID);
            return TRUE;
        default:
            return FALSE;
    }
}
