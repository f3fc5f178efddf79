// Window timers. A due timer makes one WM_TIMER when nothing else waits; its
// next expiry is counted from then, so missed periods never pile up.
#pragma once

#include <cstdint>
#include <optional>

#include <windows.h>

namespace port::user {

// The message of the earliest timer due at `now`, rescheduled, if any.
bool TakeDueTimer(uint64_t now, MSG& msg);
// The earliest expiry of any timer, if any.
std::optional<uint64_t> NextTimerDue();
void KillWindowTimers(HWND hwnd);
// Whether `proc` is the callback of the window's live timer `id`: only such a
// callback is ever called for a WM_TIMER, whatever a posted one carries.
bool IsTimerCallback(HWND hwnd, UINT_PTR id, TIMERPROC proc);
size_t LiveTimers();

}  // namespace port::user
