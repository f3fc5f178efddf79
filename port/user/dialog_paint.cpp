// The dialog's client area as the classic look draws it: the button face,
// static texts in black, push buttons raised (the default one with a black
// outline, the focused one with a dotted focus rectangle, a pressed one sunk
// in); and the frame picture kept up to date from the window's state.
#include <algorithm>

#include "display/display.h"
#include "user/compose.h"
#include "user/dialog.h"

namespace port::user {
namespace {

constexpr DWORD kStaticTypeMask = 0x1F;
constexpr DWORD kStaticCentre = 0x01;
constexpr DWORD kStaticRight = 0x02;
constexpr DWORD kStaticSimple = 0x0B;
constexpr DWORD kStaticLeftNoWrap = 0x0C;
constexpr DWORD kStaticNoPrefix = 0x80;

void PaintStatic(const DialogState& state, gdi::Surface& surface, const Window& control,
                 const RECT& box) {
    DWORD type = control.style & kStaticTypeMask;
    Align align = type == kStaticCentre  ? Align::Centre
                  : type == kStaticRight ? Align::Right
                                         : Align::Left;
    // Pictures, frames and the other kinds show no text.
    if (type > kStaticRight && type != kStaticSimple && type != kStaticLeftNoWrap) return;
    bool label = !(control.style & kStaticNoPrefix);
    std::u16string text = text::Utf16FromUtf8(control.text);
    // Left, centred and right texts wrap at spaces; the lines that do not
    // fit the control's height are cut off.
    std::vector<std::u16string> lines{text};
    if (type <= kStaticRight) lines = WrapLines(state.font, text, box.right - box.left, label);
    int lineHeight = std::max(1, state.font.GetMetrics().height);
    for (size_t i = 0; i < lines.size(); ++i) {
        RECT line{box.left, box.top + static_cast<int>(i) * lineHeight, box.right, box.bottom};
        if (line.top >= box.bottom) break;
        DrawBoxedText(surface, state.font, line, lines[i], align, label, control.enabled,
                      colours::kText, false);
    }
}

void PaintButton(const DialogState& state, gdi::Surface& surface, HWND hwnd, const Window& control,
                 RECT box) {
    bool isDefault = DefaultButton(state) == hwnd;
    bool pressed = state.pressed == hwnd;
    FillBox(surface, box, colours::kFace);
    if (isDefault) {
        Ring(surface, box, colours::kFrameLine, colours::kFrameLine);
        box = Inflated(box, -1);
    }
    RECT inside = Inflated(box, -2);
    if (pressed) {
        // Sunk in: a flat shadow line inside the outline, the label one
        // pixel down and to the right.
        Ring(surface, box, isDefault ? colours::kShadow : colours::kDarkShadow,
             isDefault ? colours::kShadow : colours::kHighlight);
        inside = RECT{inside.left + 1, inside.top + 1, inside.right + 1, inside.bottom + 1};
    } else {
        RaisedEdge(surface, box, colours::kHighlight, colours::kLight);
    }
    DrawBoxedText(surface, state.font, inside, text::Utf16FromUtf8(control.text), Align::Centre,
                  true, control.enabled, colours::kText, true);
    if (GetFocus() == hwnd) FocusRing(surface, Inflated(box, -3));
}

}  // namespace

void PaintDialog(const DialogState& state, gdi::Surface& surface) {
    FillBox(surface, RECT{0, 0, surface.width, surface.height}, colours::kFace);
    for (HWND hwnd : state.controls) {
        Window* control = FindWindowEntry(hwnd);
        if (control == nullptr || !control->visible) continue;
        if (IsClass(hwnd, kStaticClass))
            PaintStatic(state, surface, *control, control->rect);
        else if (IsPushButton(hwnd))
            PaintButton(state, surface, hwnd, *control, control->rect);
    }
}

void RefreshFrame(DialogState& state) {
    Window* window = FindWindowEntry(state.hwnd);
    if (window == nullptr) return;
    int width = window->rect.right - window->rect.left,
        height = window->rect.bottom - window->rect.top;
    if (state.frame.width != width || state.frame.height != height)
        state.frame = gdi::Surface(width, height, false, colours::kFace);
    std::u16string caption = text::Utf16FromUtf8(window->text);
    FrameLook look;
    look.caption = caption;
    look.font = &state.font;
    look.active = GetForegroundWindow() == state.hwnd;
    look.closeBox = (window->style & WS_SYSMENU) != 0;
    look.closePressed = state.closePressed;
    PaintFrame(state.frame, window->frame, look);
    // A display that shows the layer's frame shows the change.
    display::PresentWindow(state.hwnd);
}

std::optional<gdi::Surface> WholeWindowPicture(HWND hwnd) {
    DialogState* state = DialogOf(hwnd);
    Window* w = FindWindowEntry(hwnd);
    if (state == nullptr || state->hwnd != hwnd || w == nullptr) return std::nullopt;
    gdi::Surface picture = state->frame;
    gdi::Surface composed;
    const gdi::Surface& client = *ShownPicture(hwnd, composed);
    for (int y = 0; y < client.height; ++y)
        for (int x = 0; x < client.width; ++x)
            picture.Set(x + w->frame.left, y + w->frame.top, client.At(x, y));
    return picture;
}

}  // namespace port::user
