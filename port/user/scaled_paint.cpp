// Enlarged pictures of top-level windows: the program's pixels as squares,
// and the layer's menus and dialogs painted again with sharp texts.
#include "user/scaled_paint.h"

#include "display/scale.h"
#include "text/text.h"
#include "user/compose.h"
#include "user/dialog.h"
#include "user/menu_popup.h"
#include "user/window.h"

namespace port::user {

bool ScaledPicture(HWND hwnd, int factor, gdi::Surface& out) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return false;
    Popup* popup = OpenPopup();
    DialogState* dialog = DialogOf(hwnd);
    bool menu = popup != nullptr && popup->window == hwnd;
    bool ownDialog = dialog != nullptr && dialog->hwnd == hwnd;
    if (factor <= 1 || (!menu && !ownDialog)) {
        gdi::Surface composed;
        display::Enlarge(*ShownPicture(hwnd, composed), factor, out);
        return true;
    }
    // The same painter again.
    EnlargeWithSharpTexts(
        factor,
        [&] {
            gdi::Surface plain(window->surface.width, window->surface.height, false);
            if (menu)
                PaintPopupOnto(*popup, plain);
            else
                PaintDialog(*dialog, plain);
            return plain;
        },
        out);
    // Child windows of the program's own, made in a dialog, draw themselves.
    OverlayChildren(hwnd, factor, out);
    return true;
}

void EnlargeWithSharpTexts(int factor, const std::function<gdi::Surface()>& paint, gdi::Surface& out) {
    text::ScaledTextCapture capture(factor);  // before the painter draws its texts
    display::Enlarge(paint(), factor, out);
    capture.DrawScaled(out);
}

}  // namespace port::user
