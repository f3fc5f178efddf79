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

NotifyIcon* Find(HWND owner, UINT id) {
    for (NotifyIcon& icon : Icons())
        if (icon.owner == owner && icon.id == id) return &icon;
    return nullptr;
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

const NotifyIcon* FindNotifyIcon(HWND owner, UINT id) { return Find(owner, id); }

std::vector<const NotifyIcon*> NotifyIcons() {
    std::vector<const NotifyIcon*> all;
    for (const NotifyIcon& icon : Icons()) all.push_back(&icon);
    return all;
}

void NotifyIconEvent(HWND owner, UINT id, UINT mouseMessage, Delivery delivery) {
    const NotifyIcon* icon = Find(owner, id);
    if (icon == nullptr || icon->callbackMessage == 0) return;
    if (delivery == Delivery::Sent)
        SendMessageA(owner, icon->callbackMessage, id, static_cast<LPARAM>(mouseMessage));
    else
        PostMessageA(owner, icon->callbackMessage, id, static_cast<LPARAM>(mouseMessage));
}

void ForgetNotifyIcons(HWND owner) {
    for (auto it = Icons().begin(); it != Icons().end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        UINT id = it->id;
        it = Icons().erase(it);
        WithdrawIcon(owner, id);
    }
}

}  // namespace port::shell

using namespace port::shell;

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
    if (data == nullptr || data->cbSize < kFirstLayoutSize) return FALSE;
    if (port::user::FindWindowEntry(data->hWnd) == nullptr && message != NIM_DELETE) return FALSE;
    if (port::ShouldFail("Shell_NotifyIconA")) return FALSE;
    NotifyIcon* existing = Find(data->hWnd, data->uID);
    switch (message) {
        case NIM_ADD: {
            if (existing != nullptr) return FALSE;
            // The icons go with their window: the window room tells us.
            port::user::SetWindowGoneHandler(ForgetNotifyIcons);
            NotifyIcon icon{data->hWnd, data->uID, 0, {}, {}, {}, {}};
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
            Icons().remove_if([&](const NotifyIcon& icon) { return &icon == existing; });
            WithdrawIcon(data->hWnd, data->uID);
            return TRUE;
        default:
            return FALSE;
    }
}
