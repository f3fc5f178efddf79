// Registry access for tests, through the same Win32 calls as any program.
#include "support/program_fixture.h"

namespace support {
namespace {

const char kSettingsPath[] = "Software\\Tessamor\\Quorvane\\Settings";

HKEY Open(const char* path) {
    HKEY key = nullptr;
    char noClass[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        return nullptr;
    return key;
}

}  // namespace

std::optional<DWORD> ReadSettingRaw(const char* name, DWORD* type) {
    if (!KeyExists(kSettingsPath)) return std::nullopt;
    HKEY key = Open(kSettingsPath);
    DWORD value = 0, size = 4, kind = 0;
    LSTATUS status = RegQueryValueExA(key, name, nullptr, &kind, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    if (type != nullptr) *type = kind;
    return value;
}

bool KeyExists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void WriteSetting(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = Open(kSettingsPath);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

}  // namespace support
