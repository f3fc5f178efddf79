// Window timers. A due timer makes one WM_TIMER when nothing else waits;
// its next expiry follows its schedule, missed periods dropped. The rule is
// set out in timers.cpp. Times are the monotonic clock's microseconds.
#pragma once

#include <cstdint>

#include <windows.h>

#include "user/queue.h"

namespace port::user {

// The message of the earliest timer due at `now` that the filter lets
// through, rescheduled when `remove`, if any.
bool TakeDueTimer(uint64_t now, MSG& msg, const MessageFilter& filter = {}, bool remove = true);
// Whether some timer that the filter lets through is due at `now`, leaving
// it as it is.
bool AnyTimerDue(uint64_t now, const MessageFilter& filter = {});
// Milliseconds until the earliest timer that the filter lets through is
// due, rounded up (0 when one is due now), or -1 when there is none: the
// timeout of the wait.
int MsUntilNextTimer(uint64_t now, const MessageFilter& filter = {});
void KillWindowTimers(HWND hwnd);
// Whether `proc` is the callback of the window's live timer `id`: only such a
// callback is ever called for a WM_TIMER, whatever a posted one carries.
bool IsTimerCallback(HWND hwnd, UINT_PTR id, TIMERPROC proc);
size_t LiveTimers();

}  // namespace port::user
