// The stacking order of top-level windows, with the topmost band in front.
#include <algorithm>

#include "user/input.h"
#include "user/window.h"

namespace port::user {
namespace {

std::vector<HWND>& Order() {
    static std::vector<HWND> order;  // front to back
    return order;
}

// A window enters its band at the front.
void Insert(HWND hwnd, bool topmost) {
    auto& order = Order();
    auto at = order.begin();
    if (!topmost) {
        at = std::find_if(order.begin(), order.end(), [](HWND other) {
            Window* w = FindWindowEntry(other);
            return w == nullptr || !w->topmost;
        });
    }
    order.insert(at, hwnd);
}

}  // namespace

std::vector<HWND> TopLevelWindows() { return Order(); }
const std::vector<HWND>& TopLevelOrder() { return Order(); }

void AddToZOrder(HWND hwnd) { Insert(hwnd, false); }

void RemoveFromZOrder(HWND hwnd) { std::erase(Order(), hwnd); }

void SetTopmost(HWND hwnd, bool topmost) {
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || window->parent != nullptr) return;
    window->topmost = topmost;
    if (topmost) window->exStyle |= WS_EX_TOPMOST;
    else window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    RemoveFromZOrder(hwnd);
    Insert(hwnd, topmost);
}

}  // namespace port::user
