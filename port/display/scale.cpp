// The scale factor of a high-DPI screen, and the arithmetic between the
// program's pixels and the screen's.
#include "display/scale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace port::display {
namespace {

constexpr double kDoubleDpi = 144.0, kTripleDpi = 240.0;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The value of the resource `name` in a resource text: the line
// "name:<blanks>value" (the server's resource lines), or nothing.
std::string_view ResourceValue(std::string_view text, std::string_view name) {
    while (!text.empty()) {
        size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        line = Trimmed(line);
        if (line.size() > name.size() && line.substr(0, name.size()) == name &&
            line[name.size()] == ':')
            return Trimmed(line.substr(name.size() + 1));
    }
    return {};
}

// A plain decimal number, "96" or "144.5"; negative when it is none.
double DotsPerInch(std::string_view value) {
    if (value.empty() || value.size() > 16) return -1;
    bool digits = false, point = false;
    for (char c : value) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return -1;
    }
    if (!digits) return -1;
    char text[20] = {};
    std::memcpy(text, value.data(), value.size());
    return std::strtod(text, nullptr);
}

}  // namespace

int ScaleFromVariable(const char* value) {
    if (value == nullptr) return 0;
    std::string_view text = Trimmed(value);
    if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kMaxScale) return 0;
    return text[0] - '0';
}

int ScaleFromResources(const char* resources) {
    if (resources == nullptr) return 1;
    double dpi = DotsPerInch(ResourceValue(resources, "Xft.dpi"));
    if (dpi >= kTripleDpi) return 3;
    if (dpi >= kDoubleDpi) return 2;
    return 1;
}

int ChooseScale(const char* variable, const char* resources) {
    int asked = ScaleFromVariable(variable);
    return asked != 0 ? asked : ScaleFromResources(resources);
}

LONG ToScreen(LONG value, int factor) {
    return static_cast<LONG>(std::clamp<int64_t>(int64_t{value} * factor, INT32_MIN, INT32_MAX));
}

LONG FromScreen(LONG value, int factor) {
    if (factor <= 1) return value;
    int64_t q = int64_t{value} / factor;
    return static_cast<LONG>(q * factor > value ? q - 1 : q);
}

POINT FromScreen(POINT screen, int factor) {
    return POINT{FromScreen(screen.x, factor), FromScreen(screen.y, factor)};
}

RECT CoveringFromScreen(const RECT& screen, int factor) {
    // Rounded up: the pixel that holds the last screen pixel, plus one.
    auto up = [&](LONG v) {
        return v == INT32_MIN ? FromScreen(v, factor) : FromScreen(v - 1, factor) + 1;
    };
    return RECT{FromScreen(screen.left, factor), FromScreen(screen.top, factor), up(screen.right),
                up(screen.bottom)};
}

void Enlarge(const gdi::Surface& from, int factor, gdi::Surface& to) {
    factor = std::max(factor, 1);
    to.width = from.width * factor;
    to.height = from.height * factor;
    to.mono = from.mono;
    EnlargePixels(from.pixels.data(), from.width, from.height, factor, to.pixels);
}

}  // namespace port::display
