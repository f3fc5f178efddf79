// UTF-16 as the resources and the templates hold it: surrogate pairs joined,
// a lone surrogate read as U+FFFD so that bad text still draws something.
#include "text/engine.h"

namespace port::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

CodePoint NextCodePoint(std::u16string_view text, size_t at) {
    char16_t unit = text[at];
    if (IsHigh(unit) && at + 1 < text.size() && IsLow(text[at + 1])) {
        char32_t value = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                         (static_cast<char32_t>(text[at + 1]) - 0xDC00);
        return {value, 2};
    }
    if (IsHigh(unit) || IsLow(unit)) return {kReplacement, 1};
    return {unit, 1};
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        CodePoint cp = NextCodePoint(text, at);
        at += cp.units;
        char32_t c = cp.value;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace port::text
