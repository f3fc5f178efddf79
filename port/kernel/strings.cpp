// lstrcpyA, lstrcpynA, lstrcatA, lstrlenA. Like the system's, they treat a
// null pointer as an empty string or a failed call rather than crashing.
#include <cstring>

#include <windows.h>

LPSTR lstrcpyA(LPSTR dest, LPCSTR src) {
    if (dest == nullptr || src == nullptr) return nullptr;
    // Unbounded by contract, as the system's: callers size dest for src.
    return std::strcpy(dest, src);  // NOLINT(clang-analyzer-security.insecureAPI.strcpy)
}

LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int maxChars) {
    if (dest == nullptr || src == nullptr || maxChars <= 0) return nullptr;
    int i = 0;
    for (; i < maxChars - 1 && src[i] != '\0'; ++i) dest[i] = src[i];
    dest[i] = '\0';
    return dest;
}

LPSTR lstrcatA(LPSTR dest, LPCSTR src) {
    if (dest == nullptr || src == nullptr) return nullptr;
    // Unbounded by contract, as the system's: callers size dest for both.
    return std::strcat(dest, src);  // NOLINT(clang-analyzer-security.insecureAPI.strcpy)
}

int lstrlenA(LPCSTR text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }
