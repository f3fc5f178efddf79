// Dialog boxes inside the layer: the state of an open dialog, its control
// classes, its part of the modal loop and the painters of its client area
// and of its frame. DialogBoxParamA (dialog.cpp) owns the state for as long
// as the call runs; the dialog window and its controls point to it through
// Window::dialog, and are all destroyed before the call returns.
#pragma once

#include "user/classic_look.h"
#include <optional>
#include <string_view>
#include <vector>

#include "gdi/surface.h"
#include "text/text.h"
#include "user/window.h"

namespace port::user {

inline constexpr char kDialogClass[] = "#32770";
inline constexpr char kButtonClass[] = "Button";
inline constexpr char kStaticClass[] = "Static";

inline constexpr WORD kButtonClicked = 0;  // BN_CLICKED, the high word of WM_COMMAND

struct DialogState {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    DLGPROC proc = nullptr;
    text::Font font;             // may be empty (no usable face): then no text is drawn
    text::Metrics metrics;       // for the dialog units; fixed base units without a font
    std::vector<HWND> controls;  // in template order
    HWND lastFocus = nullptr;    // the control the focus returns to on activation
    HWND pressed = nullptr;      // the button drawn pushed in
    bool closeTracking = false;  // the left button went down on the close box
    bool closePressed = false;   // ... and is over it now
    bool ended = false;
    bool ownerWasEnabled = false;  // DialogBoxParamA disabled the owner, so it enables it again
    INT_PTR result = 0;
    gdi::Surface frame;  // the whole window's non-client picture (frame_paint.cpp)
};

// The innermost dialog that DialogBoxParamA has open, or null.
HWND InnermostDialog();
// The state of the dialog that `hwnd` is, or is a control of; null for any
// other window.
DialogState* DialogOf(HWND hwnd);
bool IsClass(HWND hwnd, const char* className);
bool IsPushButton(HWND hwnd);
// The push button Enter presses: the focused one, else the template's
// BS_DEFPUSHBUTTON; null when there is neither.
HWND DefaultButton(const DialogState& state);
// Tab stops that can take the focus (visible, enabled), in template order.
std::vector<HWND> TabStops(const DialogState& state);

// Registers the dialog's class and its control classes (once).
bool RegisterDialogClasses();
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A control's part of the dialog needs painting again.
void InvalidateControl(HWND control);

// The dialog's keyboard (Enter, Esc, Tab, Alt+F4) and the mouse on its frame,
// taken out of the modal loop before dispatch; true when the message was
// handled here.
bool InterceptDialogMessage(DialogState& state, MSG& msg);

// Client area: the dialog face and every visible control.
void PaintDialog(const DialogState& state, gdi::Surface& surface);
// Repaints state.frame for the window's present size, caption and activation.
void RefreshFrame(DialogState& state);
// A dialog's whole window as the layer draws it: the frame with the client
// area inside; nothing for a window that is not a dialog.
std::optional<gdi::Surface> WholeWindowPicture(HWND hwnd);

// The non-client picture of a window `width` × `height` with a frame of the
// given thickness on each side (the caption band included in `frame.top`).
struct FrameLook {
    std::u16string_view caption;
    const text::Font* font = nullptr;
    bool active = false;
    bool closeBox = false;  // WS_SYSMENU
    bool closePressed = false;
};
void PaintFrame(gdi::Surface& picture, const RECT& frame, const FrameLook& look);
// The close box in window coordinates (0, 0 the window's top-left).
RECT CloseBoxRect(int width, const RECT& frame);

// Text in a box: vertically centred, aligned left, centred or right; drawn
// greyed (embossed) when `enabled` is false. `label` texts show "&X" as an
// underlined X.
enum class Align { Left, Centre, Right };
// The lines of a word-wrapped text `width` pixels wide: broken at line ends
// and at spaces so that each line fits; a word wider than a line stands on
// a line of its own.
std::vector<std::u16string> WrapLines(const text::Font& font, std::u16string_view text, int width,
                                      bool label);
void DrawBoxedText(gdi::Surface& surface, const text::Font& font, const RECT& box,
                   std::u16string_view text, Align align, bool label, bool enabled, uint32_t colour,
                   bool centreVertically);

}  // namespace port::user
