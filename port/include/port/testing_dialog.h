// Test-facing API of the layer's dialog boxes (included by port/testing.h).
// A test sees a dialog while DialogBoxParamA's modal loop runs, which is
// from the idle hook (SetIdleHook) or from a message the dialog handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace port::testing {

// The innermost dialog that DialogBoxParamA has open, or null.
HWND OpenDialog();

struct DialogInfo {
    HWND owner = nullptr;
    std::string caption;      // UTF-8, as the layer keeps window texts
    RECT window{};            // screen coordinates, frame and caption included
    RECT client{};            // screen coordinates
    int baseUnitX = 0;        // pixels per 4 horizontal dialog units
    int baseUnitY = 0;        // pixels per 8 vertical dialog units
    bool fontLoaded = false;  // false: fixed base units, the template's face being missing
    bool visible = false;
    bool active = false;  // the foreground window
};
// All zero for a window that is not an open dialog.
DialogInfo DescribeDialog(HWND dialog);

struct DialogControlInfo {
    HWND hwnd = nullptr;
    int id = 0;
    std::string className;  // "Button", "Static", or the template's class name
    std::string text;       // UTF-8
    DWORD style = 0;
    RECT rect{};  // in the dialog's client coordinates
    bool visible = false;
    bool enabled = false;
    bool focused = false;
    bool isDefault = false;  // the push button Enter would press
};
// The dialog's controls in template order.
std::vector<DialogControlInfo> DialogControls(HWND dialog);

// A left click (move, press, release) in the middle of the control or of the
// caption's close box, queued as real mouse input for the modal loop to take.
// False when the dialog has no such control (or no close box).
bool ClickDialogControl(HWND dialog, int id);
bool ClickDialogCloseButton(HWND dialog);

// The whole dialog as the headless display shows it: frame and caption with
// the client area inside, row by row as 0x00RRGGBB. Empty for a window that
// is not an open dialog.
std::vector<uint32_t> DialogPicture(HWND dialog, int* width, int* height);

}  // namespace port::testing
