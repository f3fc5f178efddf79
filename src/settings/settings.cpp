// The settings store. Reads fall back to their defaults and writes report
// 0 whenever the registry cannot serve them; nothing is ever reported.
#include "settings.h"

#include "../common/globals.h"

static const char kSoftware[] = "Software\\";

void OpenAppKey(const char* subPath)
{
    char szPath[MAX_PATH];
    for (int i = 0; i < MAX_PATH; i++) {
        szPath[i] = '\0';
    }
    // "Software\" and the sub-path must fit the buffer with their terminator;
    // a longer sub-path leaves the key unopened rather than overrunning it.
    if (subPath == NULL || lstrlenA(subPath) > MAX_PATH - 1 - lstrlenA(kSoftware)) {
        g_hkeyApp = NULL;
        return;
    }
    lstrcpyA(szPath, kSoftware);
    lstrcatA(szPath, subPath);
    g_hkeyApp = OpenOrCreateKey(HKEY_CURRENT_USER, szPath);
}

HKEY OpenOrCreateKey(HKEY parent, const char* subKey)
{
    char szClass[] = "";
    HKEY hkey = NULL;
    DWORD dwDisposition = 0;
    if (RegCreateKeyExA(parent, subKey, 0, szClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                        &hkey, &dwDisposition) != ERROR_SUCCESS) {
        return NULL;
    }
    return hkey;
}

int GetSettingInt(const char* section, const char* name, int defaultValue)
{
    if (g_hkeyApp == NULL) {
        return defaultValue;
    }
    HKEY hkey = OpenOrCreateKey(g_hkeyApp, section);
    if (hkey == NULL) {
        return defaultValue;
    }
    // Shorter data overwrite only the low-order bytes of the default.
    BYTE data[4];
    data[0] = (BYTE)(defaultValue & 0xFF);
    data[1] = (BYTE)((defaultValue >> 8) & 0xFF);
    data[2] = (BYTE)((defaultValue >> 16) & 0xFF);
    data[3] = (BYTE)((defaultValue >> 24) & 0xFF);
    DWORD dwType = 0;
    DWORD dwSize = sizeof(data);
    LONG lResult = RegQueryValueExA(hkey, name, NULL, &dwType, data, &dwSize);
    RegCloseKey(hkey);
    if (lResult != ERROR_SUCCESS) {
        return defaultValue;
    }
    return (int)((DWORD)data[0] | ((DWORD)data[1] << 8) | ((DWORD)data[2] << 16) |
                 ((DWORD)data[3] << 24));
}

int SetSettingInt(const char* section, const char* name, int value)
{
    if (g_hkeyApp == NULL) {
        return 0;
    }
    HKEY hkey = OpenOrCreateKey(g_hkeyApp, section);
    if (hkey == NULL) {
        return 0;
    }
    BYTE data[4];
    data[0] = (BYTE)(value & 0xFF);
    data[1] = (BYTE)((value >> 8) & 0xFF);
    data[2] = (BYTE)((value >> 16) & 0xFF);
    data[3] = (BYTE)((value >> 24) & 0xFF);
    LONG lResult = RegSetValueExA(hkey, name, 0, REG_DWORD, data, sizeof(data));
    RegCloseKey(hkey);
    return lResult == ERROR_SUCCESS ? 1 : 0;
}
