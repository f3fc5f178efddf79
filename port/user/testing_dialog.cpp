// Test access to open dialogs: their frame, controls and picture, and clicks
// on them delivered as display input.
#include "port/testing.h"
#include "user/dialog.h"
#include "user/input.h"

namespace port::testing {
namespace {

user::DialogState* OpenState(HWND dialog) {
    user::DialogState* state = user::DialogOf(dialog);
    return state != nullptr && state->hwnd == dialog ? state : nullptr;
}

void ClickAt(POINT screen) {
    MouseMoveTo(screen.x, screen.y);
    MouseDown(0);
    MouseUp(0);
}

}  // namespace

HWND OpenDialog() {
    return user::InnermostDialog();
}

DialogInfo DescribeDialog(HWND dialog) {
    DialogInfo info;
    user::DialogState* state = OpenState(dialog);
    user::Window* window = user::FindWindowEntry(dialog);
    if (state == nullptr || window == nullptr) return info;
    info.owner = window->owner;
    info.caption = window->text;
    info.window = window->rect;
    POINT origin = user::ClientOrigin(dialog);
    info.client = RECT{origin.x, origin.y, origin.x + window->surface.width,
                       origin.y + window->surface.height};
    info.baseUnitX = state->metrics.dialogBaseX;
    info.baseUnitY = state->metrics.dialogBaseY;
    info.fontLoaded = state->metrics.height > 0;  // the fixed base units come with no font metrics
    info.visible = window->visible;
    info.active = GetForegroundWindow() == dialog;
    return info;
}

std::vector<DialogControlInfo> DialogControls(HWND dialog) {
    std::vector<DialogControlInfo> controls;
    user::DialogState* state = OpenState(dialog);
    if (state == nullptr) return controls;
    HWND defaultButton = user::DefaultButton(*state);
    for (HWND hwnd : state->controls) {
        user::Window* w = user::FindWindowEntry(hwnd);
        if (w == nullptr) continue;
        controls.push_back(DialogControlInfo{hwnd, w->controlId, w->windowClass->name, w->text,
                                             w->style, w->rect, w->visible, w->enabled,
                                             GetFocus() == hwnd, hwnd == defaultButton});
    }
    return controls;
}

bool ClickDialogControl(HWND dialog, int id) {
    HWND control = OpenState(dialog) != nullptr ? GetDlgItem(dialog, id) : nullptr;
    user::Window* w = user::FindWindowEntry(control);
    if (w == nullptr) return false;
    POINT origin = user::ClientOrigin(control);
    ClickAt(POINT{origin.x + w->surface.width / 2, origin.y + w->surface.height / 2});
    return true;
}

bool ClickDialogCloseButton(HWND dialog) {
    user::Window* w = user::FindWindowEntry(dialog);
    if (OpenState(dialog) == nullptr || w == nullptr || !(w->style & WS_SYSMENU)) return false;
    RECT box = user::CloseBoxRect(w->rect.right - w->rect.left, w->frame);
    ClickAt(
        POINT{w->rect.left + (box.left + box.right) / 2, w->rect.top + (box.top + box.bottom) / 2});
    return true;
}

std::vector<uint32_t> DialogPicture(HWND dialog, int* width, int* height) {
    user::DialogState* state = OpenState(dialog);
    user::Window* w = user::FindWindowEntry(dialog);
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    if (state == nullptr || w == nullptr) return {};
    user::RefreshFrame(*state);
    gdi::Surface picture = user::WholeWindowPicture(dialog).value_or(gdi::Surface{});
    if (width != nullptr) *width = picture.width;
    if (height != nullptr) *height = picture.height;
    return std::vector<uint32_t>(picture.pixels.begin(), picture.pixels.end());
}

}  // namespace port::testing
