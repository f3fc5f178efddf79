// Modal dialog boxes from the program's dialog templates: DialogBoxParamA,
// the dialog's window procedure (the dialog procedure first, then a dialog's
// default processing), EndDialog and the control look-ups.
#include <algorithm>

#include "display/display.h"
#include "gdi/objects.h"
#include "kernel/faults.h"
#include "resources/dialog_template.h"
#include "user/dialog.h"
#include "user/input.h"
#include "user/modal.h"

namespace port::user {
namespace {

// Innermost last; a dialog can open another.
std::vector<DialogState*>& OpenDialogs() {
    static std::vector<DialogState*> open;
    return open;
}

// Base units when no installed face answers the template's: the platform's
// system-font units, so that the dialog keeps a workable size.
constexpr int kFixedBaseX = 6;
constexpr int kFixedBaseY = 13;
// A template without DS_SETFONT is shown in the platform's dialog font.
constexpr char16_t kDefaultFace[] = u"MS Shell Dlg";
constexpr int kDefaultPoints = 8;

void ChooseFont(DialogState& state, const res::DialogTemplate& dialog) {
    std::u16string_view face = dialog.hasFont ? std::u16string_view(dialog.faceName) : kDefaultFace;
    int points = dialog.hasFont ? dialog.pointSize : kDefaultPoints;
    state.font = text::Font(face, points);
    state.metrics = state.font.GetMetrics();
    if (state.font.Ok() && state.metrics.dialogBaseX > 0 && state.metrics.dialogBaseY > 0) return;
    state.metrics = text::Metrics{};
    state.metrics.dialogBaseX = kFixedBaseX;
    state.metrics.dialogBaseY = kFixedBaseY;
    // Latin texts can still be read in any face that is there.
    state.font = text::Font(std::u16string_view(kDefaultFace), points);
}

RECT DialogUnitsToPixels(const DialogState& state, int x, int y, int cx, int cy) {
    int left = text::DialogUnitsToPixelsX(state.metrics, x);
    int top = text::DialogUnitsToPixelsY(state.metrics, y);
    return RECT{left, top, left + text::DialogUnitsToPixelsX(state.metrics, cx),
                top + text::DialogUnitsToPixelsY(state.metrics, cy)};
}

HWND TopLevel(HWND hwnd) {
    for (Window* w = FindWindowEntry(hwnd); w != nullptr && w->parent != nullptr;
         w = FindWindowEntry(hwnd))
        hwnd = w->parent;
    return FindWindowEntry(hwnd) != nullptr ? hwnd : nullptr;
}

// The window's top-left: its client area relative to the owner's unless the
// template asks for screen coordinates (DS_ABSALIGN) or the centre of the
// desktop (DS_CENTER). A dialog that would stick out of the desktop is moved
// back onto it, its top-left kept visible first, as the system does for a
// dialog opened from a window near the screen's edge.
POINT Placement(const res::DialogTemplate& dialog, const RECT& client, const RECT& frame,
                HWND owner) {
    SIZE size{client.right - client.left + frame.left + frame.right,
              client.bottom - client.top + frame.top + frame.bottom};
    if (dialog.style & DS_CENTER) {
        RECT d = display::Current().DesktopRect();
        return POINT{d.left + (d.right - d.left - size.cx) / 2,
                     d.top + (d.bottom - d.top - size.cy) / 2};
    }
    // The template's point is where the client area goes; the frame and the
    // caption lie outside it, above and to the left.
    POINT at{client.left - frame.left, client.top - frame.top};
    if (owner != nullptr && !(dialog.style & DS_ABSALIGN)) {
        POINT origin = ClientOrigin(owner);
        at = POINT{SaturatedSum(at.x, origin.x), SaturatedSum(at.y, origin.y)};
    }
    return KeepOnDesktop(at.x, at.y, size.cx, size.cy);
}

// The class a template item names: the predefined ones by atom, any other
// by name; empty for a predefined class the layer does not draw.
std::string ControlClass(const res::DialogItem& item) {
    if (!item.windowClass.isId) return text::Utf8FromUtf16(item.windowClass.name);
    if (item.windowClass.id == res::kButtonAtom) return kButtonClass;
    if (item.windowClass.id == res::kStaticAtom) return kStaticClass;
    return "";
}

// The dialog window, hidden, with its controls; null (and nothing left
// behind) when any of it cannot be made.
HWND CreateDialogWindow(const res::DialogTemplate& dialog, DialogState& state, HINSTANCE instance) {
    DWORD style = dialog.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD);
    RECT client = DialogUnitsToPixels(state, dialog.x, dialog.y, dialog.cx, dialog.cy);
    RECT outer{0, 0, 0, 0};
    AdjustWindowRect(&outer, style, FALSE);
    RECT frame{-outer.left, -outer.top, outer.right, outer.bottom};
    POINT at = Placement(dialog, client, frame, state.owner);
    int width = client.right - client.left, height = client.bottom - client.top;
    std::string caption = text::Utf8FromUtf16(dialog.caption);
    HWND hwnd = CreateWindowExA(dialog.exStyle, kDialogClass, caption.c_str(), style, at.x, at.y,
                                width, height, state.owner, nullptr, instance, nullptr);
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) return nullptr;
    window->frame = frame;
    window->rect = PlacedRect(at.x, at.y, width + frame.left + frame.right, height + frame.top + frame.bottom);
    window->dialog = &state;
    state.hwnd = hwnd;
    // An owned window stays in front of its owner, in the owner's band.
    if (Window* owner = FindWindowEntry(state.owner); owner != nullptr && owner->topmost)
        SetTopmost(hwnd, true);
    for (const res::DialogItem& item : dialog.items) {
        std::string className = ControlClass(item);
        std::string title = item.title.isId ? "" : text::Utf8FromUtf16(item.title.name);
        RECT r = DialogUnitsToPixels(state, item.x, item.y, item.cx, item.cy);
        HWND control =
            className.empty()
                ? nullptr
                : CreateWindowExA(
                      item.exStyle, className.c_str(), title.c_str(), item.style | WS_CHILD, r.left,
                      r.top, r.right - r.left, r.bottom - r.top, hwnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, nullptr);
        Window* entry = FindWindowEntry(control);
        if (entry == nullptr) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        entry->dialog = &state;
        if (item.style & WS_DISABLED) entry->enabled = false;
        state.controls.push_back(control);
    }
    return hwnd;
}

// What a dialog does with the messages its procedure leaves alone.
LRESULT DefaultProcessing(DialogState& state, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CLOSE: {
            // Closing is a click on Cancel, if there is one that is enabled.
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (cancel == nullptr || IsWindowEnabled(cancel))
                PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, kButtonClicked),
                             reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers the whole client area
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (gdi::Dc* entry = gdi::Dcs().Find(dc); entry != nullptr) entry->drawn = true;
            if (gdi::Surface* surface = WindowSurface(hwnd)) PaintDialog(state, *surface);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETFOCUS: {
            // The focus goes on to the control that had it last, or the first tab stop.
            HWND target = state.lastFocus;
            if (FindWindowEntry(target) == nullptr) {
                std::vector<HWND> stops = TabStops(state);
                target = stops.empty() ? nullptr : stops.front();
            }
            if (target != nullptr) SetFocus(target);
            return 0;
        }
        case WM_SETTEXT: {
            LRESULT done = DefWindowProcA(hwnd, msg, wParam, lParam);
            RefreshFrame(state);
            return done;
        }
        case WM_ACTIVATE:
        case WM_SHOWWINDOW:
        case WM_SIZE:
        case WM_ENABLE:
            RefreshFrame(state);
            return 0;
        case WM_CAPTURECHANGED:
            if (state.closeTracking) {
                state.closeTracking = state.closePressed = false;
                RefreshFrame(state);
            }
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* state = DialogOf(hwnd);
    if (state == nullptr || state->hwnd != hwnd) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (state->proc != nullptr) {
        INT_PTR handled = state->proc(hwnd, msg, wParam, lParam);
        // A handled message's result is the procedure's own only for
        // WM_INITDIALOG; for the others it would be DWL_MSGRESULT, which
        // this layer does not keep, so 0.
        if (handled) return msg == WM_INITDIALOG ? handled : 0;
        if ((state = DialogOf(hwnd)) == nullptr) return 0;  // destroyed by the procedure
    }
    return DefaultProcessing(*state, hwnd, msg, wParam, lParam);
}

bool Register(const char* name, WNDPROC proc) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    SetLastError(0);
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Takes a dialog off the open list however DialogBoxParamA leaves.
struct OpenGuard {
    explicit OpenGuard(DialogState* state) { OpenDialogs().push_back(state); }
    ~OpenGuard() { OpenDialogs().pop_back(); }
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;
};

}  // namespace

DialogState* DialogOf(HWND hwnd) {
    Window* window = FindWindowEntry(hwnd);
    return window != nullptr ? static_cast<DialogState*>(window->dialog) : nullptr;
}

HWND InnermostDialog() {
    return OpenDialogs().empty() ? nullptr : OpenDialogs().back()->hwnd;
}

bool RegisterDialogClasses() {
    static bool registered = false;
    if (!registered)
        registered = Register(kDialogClass, DialogProc) && Register(kButtonClass, ButtonProc) &&
                     Register(kStaticClass, StaticProc);
    return registered;
}

}  // namespace port::user

using namespace port::user;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
    if (port::ShouldFail("DialogBoxParamA")) return -1;
    auto bytes = port::res::FindResource(instance, RT_DIALOG, templateName);
    auto dialog = bytes ? port::res::ParseDialogTemplate(*bytes) : std::nullopt;
    // A dialog of a class of its own would need DefDlgProc, which the
    // program does not use.
    if (!dialog || !port::res::IsNone(dialog->windowClass) || !RegisterDialogClasses()) return -1;
    DialogState state;
    state.owner = TopLevel(owner);
    state.proc = proc;
    ChooseFont(state, *dialog);
    HWND hwnd = CreateDialogWindow(*dialog, state, instance);
    if (hwnd == nullptr) return -1;
    OpenGuard open(&state);

    HWND ownerHwnd = state.owner;
    bool ownerWasEnabled = ownerHwnd != nullptr && IsWindowEnabled(ownerHwnd);
    state.ownerWasEnabled = ownerWasEnabled;
    if (ownerWasEnabled) EnableWindow(ownerHwnd, FALSE);
    std::vector<HWND> stops = TabStops(state);
    HWND first = stops.empty() ? nullptr : stops.front();
    if (SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) &&
        first != nullptr && IsWindow(first))
        SetFocus(first);
    // Shown once initialised, so that the template's texts never show.
    if (!state.ended && IsWindow(hwnd)) {
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
    }
    RunModalLoop([&] { return state.ended || !IsWindow(hwnd); },
                 [&](MSG& msg) { return InterceptDialogMessage(state, msg); },
                 [&] {
                     if (IsWindow(ownerHwnd))
                         SendMessageA(ownerHwnd, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, reinterpret_cast<LPARAM>(hwnd));
                 });

    // The owner comes back before the dialog goes, so that it is there to
    // take the activation.
    if (ownerWasEnabled && IsWindow(ownerHwnd)) EnableWindow(ownerHwnd, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (ownerWasEnabled && IsWindow(ownerHwnd)) SetForegroundWindow(ownerHwnd);
    return state.ended ? state.result : 0;
}

BOOL EndDialog(HWND hwnd, INT_PTR result) {
    DialogState* state = DialogOf(hwnd);
    if (state == nullptr || state->hwnd != hwnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (state->ended) return TRUE;
    state->ended = true;
    state->result = result;
    // At once, as on Windows: the owner is enabled again and the dialog
    // hidden, so that the owner takes the activation before EndDialog returns.
    if (state->ownerWasEnabled && IsWindow(state->owner)) EnableWindow(state->owner, TRUE);
    HideQuietly(hwnd);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    if (FindWindowEntry(dialog) == nullptr) return nullptr;
    if (DialogState* state = DialogOf(dialog); state != nullptr && state->hwnd == dialog) {
        for (HWND control : state->controls) {
            Window* w = FindWindowEntry(control);
            if (w != nullptr && w->controlId == id) return control;
        }
        return nullptr;
    }
    HWND found = nullptr;
    Windows().ForEach([&](uintptr_t value, const Window& w) {
        if (found == nullptr && w.parent == dialog && w.controlId == id)
            found = port::ToHandle<HWND>(value);
    });
    return found;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
    if (text == nullptr || maxCount <= 0) return 0;
    text[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? static_cast<UINT>(GetWindowTextA(control, text, maxCount)) : 0;
}
