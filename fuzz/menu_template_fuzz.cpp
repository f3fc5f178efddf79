// Fuzzes the menu template parser, walking every item of what it accepts.
#include "resources/menu_template.h"

namespace {

size_t Walk(const std::vector<port::res::MenuItem>& items) {
    size_t n = 0;
    for (const auto& item : items)
        n += 1 + item.text.size() + (item.IsSeparator() ? 1 : 0) + Walk(item.children);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto menu = port::res::ParseMenuTemplate(port::res::Bytes(data, size)))
        (void)Walk(menu->items);
    return 0;
}
