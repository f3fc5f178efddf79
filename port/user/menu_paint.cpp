// Laying out and drawing popup menus in the classic raised style: a gutter
// with the check mark, labels with their accelerators underlined, etched
// separators, the highlighted item in the selection colour.
#include <algorithm>

#include "display/display.h"
#include "display/ui_language.h"
#include "gdi/objects.h"
#include "user/classic_look.h"
#include "user/menu_popup.h"
#include "user/window.h"

namespace port::user {
namespace {

constexpr uint32_t kSelection = 0x0A246A;
constexpr uint32_t kSelectedText = 0xFFFFFF;
constexpr int kRightMargin = 22;

// A 7 x 7 check mark with its top-left at (x, y).
void CheckMark(gdi::Surface& s, int x, int y, uint32_t colour) {
    static const char* rows[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (rows[r][c] == '#') s.Set(x + c, y + r, colour);
}

}  // namespace

// The system's menu font is the desktop language's: a Japanese desktop's
// proportional gothic, else the Western dialog face.
const text::Font& MenuFont() {
    static const bool japanese = PRIMARYLANGID(display::UiLanguage()) == LANG_JAPANESE;
    static const text::Font font =
        japanese ? text::Font(u"ＭＳ Ｐゴシック", 9) : text::Font(u"MS Shell Dlg", 8);
    return font;
}

PopupLayout LayOutPopup(const Menu& menu) {
    PopupLayout layout;
    const text::Font& font = MenuFont();
    if (font.Ok()) layout.itemHeight = std::max(font.GetMetrics().lineHeight + 6, 17);
    int widest = 0;
    for (const MenuItem& item : menu.items)
        if (!item.IsSeparator()) widest = std::max(widest, font.MeasureLabel(item.text).width);
    layout.width = 2 * layout.frame + layout.checkColumn + widest + kRightMargin;
    int y = layout.frame;
    for (const MenuItem& item : menu.items) {
        int h = item.IsSeparator() ? layout.separatorHeight : layout.itemHeight;
        layout.items.push_back(RECT{layout.frame, y, layout.width - layout.frame, y + h});
        y += h;
    }
    layout.height = y + layout.frame;
    return layout;
}

void PaintPopup(const Popup& popup) {
    gdi::Surface* surface = WindowSurface(popup.window);
    if (surface == nullptr) return;
    PaintPopupOnto(popup, *surface);
    display::PresentWindow(popup.window);
}

void PaintPopupOnto(const Popup& popup, gdi::Surface& picture) {
    gdi::Surface* surface = &picture;
    Menu* menu = Menus().Find(popup.menu);
    if (menu == nullptr) return;
    FillBox(*surface, RECT{0, 0, surface->width, surface->height}, colours::kFace);
    RaisedEdge(*surface, RECT{0, 0, surface->width, surface->height}, colours::kLight,
               colours::kHighlight);
    const text::Font& font = MenuFont();
    const RECT clip{0, 0, surface->width, surface->height};
    for (size_t i = 0; i < menu->items.size() && i < popup.layout.items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        const RECT& r = popup.layout.items[i];
        if (item.IsSeparator()) {
            int mid = (r.top + r.bottom) / 2;
            FillBox(*surface, RECT{r.left + 1, mid - 1, r.right - 1, mid}, colours::kShadow);
            FillBox(*surface, RECT{r.left + 1, mid, r.right - 1, mid + 1}, colours::kHighlight);
            continue;
        }
        bool selected = static_cast<int>(i) == popup.highlighted;
        uint32_t ink = selected ? kSelectedText : colours::kText;
        if (selected) FillBox(*surface, r, kSelection);
        int textTop = r.top + (r.bottom - r.top - (font.Ok() ? font.GetMetrics().height : 12)) / 2;
        if (!item.IsEnabled()) {
            // Greyed items are embossed: a light copy under a shadow copy.
            if (!selected)
                font.DrawLabel(*surface, r.left + popup.layout.checkColumn + 1, textTop + 1, item.text,
                               colours::kHighlight, clip);
            ink = colours::kShadow;
        }
        if (item.flags & MF_CHECKED) CheckMark(*surface, r.left + 6, (r.top + r.bottom) / 2 - 3, ink);
        font.DrawLabel(*surface, r.left + popup.layout.checkColumn, textTop, item.text, ink, clip);
    }
}

}  // namespace port::user
