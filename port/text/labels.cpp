// Menu and button labels: "&X" marks X as the accelerator, shown underlined;
// "&&" stands for a literal "&". The first marked character counts.
#include "text/engine.h"

namespace port::text {

Label ParseLabel(std::u16string_view label) {
    Label parsed;
    for (size_t at = 0; at < label.size(); ++at) {
        if (label[at] != u'&') {
            parsed.text += label[at];
            continue;
        }
        if (++at == label.size()) break;  // a lone "&" at the end shows nothing
        if (label[at] != u'&' && parsed.accelerator < 0)
            parsed.accelerator = static_cast<int>(parsed.text.size());
        parsed.text += label[at];
    }
    return parsed;
}

char32_t AcceleratorOf(std::u16string_view label) {
    Label parsed = ParseLabel(label);
    if (parsed.accelerator < 0) return 0;
    return NextCodePoint(parsed.text, static_cast<size_t>(parsed.accelerator)).value;
}

bool AcceleratorMatches(std::u16string_view label, char32_t key) {
    auto upper = [](char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    char32_t accelerator = AcceleratorOf(label);
    return accelerator != 0 && upper(accelerator) == upper(key);
}

}  // namespace port::text
