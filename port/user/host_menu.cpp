// TrackPopupMenu answered for a tray host that shows the menu itself.
#include "user/host_menu.h"

#include "user/menu.h"

namespace port::user {
namespace {

HostMenuRequest* g_request = nullptr;

}  // namespace

HostMenuScope::HostMenuScope(HostMenuRequest& request) : previous_(g_request) {
    g_request = &request;
}

HostMenuScope::~HostMenuScope() {
    g_request = previous_;
}

bool AskingHostMenu() {
    return g_request != nullptr && g_request->choice == 0;
}

bool AnswerForHost(HMENU menu, UINT flags, HWND owner, BOOL& result) {
    if (g_request == nullptr) return false;
    HostMenuRequest& request = *g_request;
    bool first = request.menu == nullptr;
    if (first) {
        request.menu = menu;
        request.owner = owner;
    }
    result = FALSE;
    if (request.choice == 0) {
        // As before the platform shows a popup: the owner may fill it in.
        if (first) SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        return true;
    }
    // The chosen item, if this menu has it and it can be chosen; otherwise
    // the menu closes with nothing chosen, as a click outside it would.
    const MenuItem* item = FindMenuCommand(menu, request.choice);
    if (!first || item == nullptr || !item->IsEnabled()) return true;
    if (flags & TPM_RETURNCMD) {
        result = static_cast<BOOL>(request.choice);
    } else {
        request.commandDue = true;
        result = TRUE;
    }
    return true;
}

}  // namespace port::user
