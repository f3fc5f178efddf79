// The test-facing API of our Win32 layer, for tests and benchmarks only.
// Nothing in src/ includes it, and in port/ only the testing_*.cpp files that
// implement it: they set the hooks the layer offers in its own headers
// (scripts/lint.sh checks). Each platform area adds its own section.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace port::testing {

// --- Kernel -------------------------------------------------------------

// The module instance of the program, as WinMain receives it.
HINSTANCE Instance();

// Injected failures: the named platform call (its Win32 name, such as
// "CreateCompatibleBitmap") fails the next `times` calls, or always.
void FailCall(const char* call, int times = 1);
void FailCallAlways(const char* call);
void ClearFailures();

// Time: from SetLocalTime on, the layer's clock is virtual. It starts at the
// given local time and moves only through AdvanceTime, or when the message
// loop waits for a timer with nothing else to do.
void SetLocalTime(const SYSTEMTIME& time);
void SetLocalTime(int hour, int minute, int second);
// The virtual wall clock set to a UTC time instead, local time coming from
// the zone that TZ names (read again now), as on the host.
void SetUtcTime(const SYSTEMTIME& utc);
// Moves both clocks on.
void AdvanceTime(DWORD milliseconds);
// Sets the virtual wall clock forward or back without the monotonic clock,
// as date -s or an NTP step does; a resume after a suspend of n ms is a step
// of +n. `told`: whether the layer hears of it, as the kernel tells of a set.
void StepWallClock(int64_t milliseconds, bool told = true);
void UseRealTime();
bool IsTimeVirtual();

// Every line handed to OutputDebugStringA, in order.
const std::vector<std::string>& DebugLines();
void ClearDebugLines();

// --- GDI ----------------------------------------------------------------

// Live GDI objects and device contexts, stock objects not counted.
size_t LiveGdiObjects();
size_t LiveDcs();

// --- Windows and the headless display ------------------------------------

// The client pixels of a window as 0x00RRGGBB, row by row, as the screen
// shows them: with what its shown child windows drew over its own.
std::vector<uint32_t> WindowPixels(HWND hwnd);
uint32_t WindowPixel(HWND hwnd, int x, int y);
// What a screen scaled by a whole factor shows of a top-level window: its
// pixels enlarged, the layer's menus and dialogs with their texts drawn at
// the enlarged size. Width and height are the window's times `factor`.
std::vector<uint32_t> ScaledWindowPixels(HWND hwnd, int factor);
// Writes pixels as a 24-bit .bmp file, for looking at a failing picture.
bool WriteBmp(const std::string& path, const std::vector<uint32_t>& pixels, int width,
              int height);

// The desktop rectangle that GetDesktopWindow's window reports.
void SetDesktopRect(const RECT& rect);

// Input, delivered the way a display delivers it: queued, and turned into a
// message for the window under the cursor (or the capture, or the focus)
// when the program takes it. Buttons: 0 left, 1 right, 2 middle.
void MouseMoveTo(int x, int y);
void MouseDown(int button);
void MouseUp(int button);
void KeyDown(UINT vk);
void KeyUp(UINT vk);
// The session-end query, as at logoff.
void EndSession();

// Takes and dispatches every message that is ready now, through the same
// calls as the program's loop, without waiting. Returns false once WM_QUIT
// has been taken (its code in *exitCode).
bool RunUntilIdle(int* exitCode = nullptr);
// Called whenever the message loop would wait (instead of waiting).
void SetIdleHook(std::function<void()> hook);

// How often DefWindowProcA has processed a message.
size_t DefaultProcessingCount(UINT message);

// Live windows (the desktop not counted) and timers.
size_t LiveWindows();
size_t LiveTimers();

}  // namespace port::testing

#include "port/testing_registry.h"
#include "port/testing_text.h"
#include "port/testing_menu.h"
#include "port/testing_dialog.h"
