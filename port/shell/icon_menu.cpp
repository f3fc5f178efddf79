// The right click on an icon, sent to its owner with a host's request open.
#include "shell/icon_menu.h"

#include "shell/notify_icon.h"
#include "user/host_menu.h"

namespace port::shell {
namespace {

void RightClick(HWND owner, UINT id, user::HostMenuRequest& request) {
    user::HostMenuScope scope(request);
    NotifyIconEvent(owner, id, WM_RBUTTONDOWN, Delivery::Sent);
    NotifyIconEvent(owner, id, WM_RBUTTONUP, Delivery::Sent);
}

}  // namespace

IconMenu AskIconMenu(HWND owner, UINT id) {
    user::HostMenuRequest request;
    RightClick(owner, id, request);
    return {request.menu, request.owner};
}

void ChooseFromIconMenu(HWND owner, UINT id, UINT command) {
    if (command == 0) return;  // no command to choose
    user::HostMenuRequest request;
    request.choice = command;
    RightClick(owner, id, request);
    // Sent rather than posted, as it would be: it comes right after the
    // click in either case, and its return is the end of the choice.
    if (request.commandDue) SendMessageA(request.owner, WM_COMMAND, command, 0);
}

}  // namespace port::shell
