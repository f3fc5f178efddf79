// The headless display's settings, which the test API changes: the size of
// its desktop, and a hook run in place of each wait between messages.
#pragma once

#include <functional>

#include <windows.h>

namespace port::display {

void SetHeadlessDesktop(const RECT& rect);
// One slot; an empty hook puts the real wait back.
void SetIdleHook(std::function<void()> hook);

}  // namespace port::display
