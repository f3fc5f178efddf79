// RegisterWindowMessageA: a message number from 0xC000 to 0xFFFF for a name,
// the same number for the same name whatever its ASCII case, so that two
// programs (the shell and a tray program, say) agree on a message by name.
// Names are kept for the life of the process, as the platform keeps them
// for the session. Like the platform, a name of 256 bytes or more, an
// empty one or none at all registers nothing.
#include <string>
#include <vector>

#include <windows.h>

namespace {

constexpr UINT kFirst = 0xC000;
constexpr size_t kMaxNames = 0x10000 - kFirst;
constexpr size_t kMaxName = 255;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return i == a.size() && b[i] == '\0';
}

std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

UINT RegisterWindowMessageA(LPCSTR name) {
    size_t length = name != nullptr ? std::char_traits<char>::length(name) : 0;
    if (length == 0 || length > kMaxName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<std::string>& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name)) return kFirst + static_cast<UINT>(i);
    if (names.size() >= kMaxNames) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    try {
        names.emplace_back(name, length);
    } catch (...) {  // no exception crosses a Win32 signature
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return kFirst + static_cast<UINT>(names.size() - 1);
}
