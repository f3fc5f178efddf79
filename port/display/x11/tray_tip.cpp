// The notification icon's tip. XEmbed trays show no tips of their own, so
// the layer shows one as the platform does: once the pointer has rested on
// an icon for the hover delay, a small tooltip window with the icon's tip
// text appears under the pointer, in the classic tooltip look (black text on
// the info colour, a black line around). It goes when the pointer leaves the
// icon, when a button is pressed there, and when the icon goes away; a new
// tip text (NIM_MODIFY) shows at once.
#include <algorithm>
#include <optional>

#include "display/scale.h"
#include "display/x11/x11.h"
#include "kernel/clock.h"
#include "shell/notify_icon.h"
#include "text/text.h"
#include "user/classic_look.h"
#include "user/input.h"
#include "user/menu_popup.h"
#include "user/scaled_paint.h"

namespace port::display::x11 {
namespace {

constexpr uint64_t kHoverMs = 500;        // the platform's initial tooltip delay
constexpr int kBelowPointer = 20;         // the tip stands clear of the arrow
constexpr int kPadX = 3, kPadY = 1;       // between the line and the text
constexpr uint32_t kInfoBack = 0xFFFFE1;  // COLOR_INFOBK
constexpr uint32_t kInfoText = 0x000000;  // COLOR_INFOTEXT

struct Tip {
    HWND owner = nullptr;
    UINT id = 0;
    bool over = false;     // the pointer is on the icon
    bool pressed = false;  // a button went down there: no tip until it leaves
    bool waiting = false;  // resting on it, the delay running
    uint64_t restingSince = 0;
    POINT at{};        // the pointer, on the screen
    ::Window xid = 0;  // the tooltip window, while shown
    GC gc = nullptr;
    gdi::Surface picture;
} g_tip;

void Hide() {
    Display* dpy = Dpy();
    if (g_tip.xid != 0 && dpy != nullptr) {
        XDestroyWindow(dpy, g_tip.xid);
        if (g_tip.gc != nullptr) XFreeGC(dpy, g_tip.gc);
    }
    g_tip.xid = 0;
    g_tip.gc = nullptr;
}

std::string TipText() {
    const shell::NotifyIcon* record = shell::FindNotifyIcon(g_tip.owner, g_tip.id);
    return record != nullptr ? record->tip : std::string();
}

void Paint() {
    if (g_tip.xid != 0 && Dpy() != nullptr)
        PutPixels(g_tip.xid, g_tip.gc, TheVisual(), TheDepth(), g_tip.picture.pixels.data(),
                  g_tip.picture.width, g_tip.picture.height, 0, 0);
}

gdi::Surface DrawTip(std::u16string_view text) {
    const text::Font& font = user::MenuFont();
    text::Size size = font.Measure(text);
    int lineHeight = std::max(font.GetMetrics().height, size.height);
    gdi::Surface picture(size.width + 2 * (1 + kPadX), lineHeight + 2 * (1 + kPadY), false,
                         kInfoBack);
    RECT all{0, 0, picture.width, picture.height};
    user::Ring(picture, all, user::colours::kFrameLine, user::colours::kFrameLine);
    font.Draw(picture, 1 + kPadX, 1 + kPadY, text, kInfoText, user::Inflated(all, -1));
    return picture;
}

// Shows (or shows anew) the tip of the icon under the pointer. The pointer
// comes in the screen's pixels, so the tip is placed in them too, and drawn
// enlarged on a screen that shows each of the program's pixels as a square.
void Show() {
    Display* dpy = Dpy();
    std::string tip = TipText();
    Hide();
    if (dpy == nullptr || tip.empty()) return;
    int factor = Factor();
    g_tip.picture = TipPicture(text::Utf16FromUtf8(tip), factor);
    int width = g_tip.picture.width, height = g_tip.picture.height;
    // Under the pointer, kept on its monitor; above it when there is no room below.
    RECT desktop = user::MonitorAt(FromScreen(g_tip.at, factor));
    LONG left = ToScreen(desktop.left, factor), top = ToScreen(desktop.top, factor);
    LONG right = ToScreen(desktop.right, factor), bottom = ToScreen(desktop.bottom, factor);
    int x = std::clamp<LONG>(g_tip.at.x, left, std::max<LONG>(left, right - width));
    int y = g_tip.at.y + kBelowPointer * factor;
    if (y + height > bottom) y = g_tip.at.y - height - 2 * factor;
    y = std::max<LONG>(y, top);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    g_tip.xid =
        XCreateWindow(dpy, Root(), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &attributes);
    XClassHint classHint{const_cast<char*>("quorvane"), const_cast<char*>("tooltips_class32")};
    XSetClassHint(dpy, g_tip.xid, &classHint);
    static Atom type = 0, tooltip = 0;
    if (type == 0) {
        type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
        tooltip = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    }
    long item = static_cast<long>(tooltip);
    SetProperty32(g_tip.xid, type, XA_ATOM, &item, 1);
    SetWindowName(g_tip.xid, tip);
    g_tip.gc = XCreateGC(dpy, g_tip.xid, 0, nullptr);
    XMapRaised(dpy, g_tip.xid);
}

}  // namespace

gdi::Surface TipPicture(std::u16string_view text, int factor) {
    if (factor <= 1) return DrawTip(text);
    gdi::Surface enlarged;
    user::EnlargeWithSharpTexts(factor, [text] { return DrawTip(text); }, enlarged);
    return enlarged;
}

bool IsTipWindow(::Window xid) {
    return xid != 0 && xid == g_tip.xid;
}

void TipEvent(const XEvent& event) {
    if (event.type == Expose && event.xexpose.count == 0) Paint();
}

void TipPointerOn(HWND owner, UINT id, POINT at) {
    bool same = g_tip.over && g_tip.owner == owner && g_tip.id == id;
    if (!same) Hide(), g_tip.pressed = false;
    g_tip.owner = owner, g_tip.id = id, g_tip.over = true;
    // The pointer must rest: a move before the tip shows starts the wait again.
    if (g_tip.xid == 0 && !g_tip.pressed)
        g_tip.restingSince = clock::NowMs(), g_tip.at = at, g_tip.waiting = true;
}

void TipPointerOff() {
    g_tip.over = g_tip.pressed = g_tip.waiting = false;
    Hide();
}

void TipPressed() {
    g_tip.pressed = true;
    g_tip.waiting = false;
    Hide();
}

void TipIconChanged(HWND owner, UINT id) {
    // Shown, or rested on with no text to show until now: the new text shows.
    if (g_tip.over && !g_tip.pressed && !g_tip.waiting && g_tip.owner == owner && g_tip.id == id)
        Show();
}

void TipIconGone(HWND owner, UINT id) {
    if (g_tip.owner == owner && g_tip.id == id) TipPointerOff();
}

int TipWaitLimit(int timeoutMs) {
    if (!g_tip.waiting) return timeoutMs;
    uint64_t due = g_tip.restingSince + kHoverMs, now = clock::NowMs();
    int left = due > now ? static_cast<int>(due - now) : 0;
    return timeoutMs < 0 ? left : std::min(timeoutMs, left);
}

void TipTick() {
    if (!g_tip.waiting || clock::NowMs() < g_tip.restingSince + kHoverMs) return;
    g_tip.waiting = false;  // shown, or nothing to show: no more waking for it
    Show();
}

}  // namespace port::display::x11
