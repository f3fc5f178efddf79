// Test-facing headless display: its desktop size and the idle hook.
#include <utility>

#include "display/headless/headless.h"
#include "port/testing.h"

namespace port::testing {

void SetDesktopRect(const RECT& rect) {
    display::SetHeadlessDesktop(rect);
}
void SetIdleHook(std::function<void()> hook) {
    display::SetIdleHook(std::move(hook));
}

}  // namespace port::testing
