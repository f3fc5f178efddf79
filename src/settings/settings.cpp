// The settings store over the Win32 registry. Nothing here is reported or
// retried: a missing key or value simply yields the default.
#include "settings.h"

#include "../common/globals.h"

static const int kMaxSubPath = MAX_PATH - 10;  // after "Software\" and before the terminator

// A REG_DWORD's 4 bytes, little-endian.
static void PutDword(DWORD dwValue, BYTE abData[4])
{
    for (int i = 0; i < 4; i++) {
        abData[i] = (BYTE)(dwValue >> (8 * i));
    }
}

void OpenAppKey(const char* szSubPath)
{
    // The key path is built in a MAX_PATH buffer: a longer sub-path would run
    // past its end, so it opens nothing.
    g_hkeyApp = NULL;
    if (szSubPath == NULL || lstrlenA(szSubPath) > kMaxSubPath) {
        return;
    }
    char szPath[MAX_PATH] = {0};
    lstrcpyA(szPath, "Software\\");
    lstrcatA(szPath, szSubPath);
    g_hkeyApp = OpenOrCreateKey(HKEY_CURRENT_USER, szPath);
}

HKEY OpenOrCreateKey(HKEY hkeyParent, const char* szSubKey)
{
    char szClass[] = "";
    HKEY hkey = NULL;
    DWORD dwDisposition = 0;
    LONG lResult = RegCreateKeyExA(hkeyParent, szSubKey, 0, szClass, REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, NULL, &hkey, &dwDisposition);
    if (lResult != ERROR_SUCCESS) {
        return NULL;
    }
    return hkey;
}

int GetSettingInt(const char* szSection, const char* szName, int nDefault)
{
    if (g_hkeyApp == NULL) {
        return nDefault;
    }
    HKEY hkey = OpenOrCreateKey(g_hkeyApp, szSection);
    if (hkey == NULL) {
        return nDefault;
    }

    // The buffer starts out holding the default: data shorter than 4 bytes
    // replace only its low-order bytes.
    BYTE abData[4];
    PutDword((DWORD)nDefault, abData);
    DWORD dwType = 0;
    DWORD dwSize = sizeof(abData);
    LONG lResult = RegQueryValueExA(hkey, szName, NULL, &dwType, abData, &dwSize);
    RegCloseKey(hkey);
    if (lResult != ERROR_SUCCESS) {
        return nDefault;
    }
    DWORD dwValue = (DWORD)abData[0] | ((DWORD)abData[1] << 8) | ((DWORD)abData[2] << 16) |
                    ((DWORD)abData[3] << 24);
    return (int)dwValue;
}

int SetSettingInt(const char* szSection, const char* szName, int nValue)
{
    if (g_hkeyApp == NULL) {
        return 0;
    }
    HKEY hkey = OpenOrCreateKey(g_hkeyApp, szSection);
    if (hkey == NULL) {
        return 0;
    }

    BYTE abData[4];
    PutDword((DWORD)nValue, abData);
    LONG lResult = RegSetValueExA(hkey, szName, 0, REG_DWORD, abData, sizeof(abData));
    RegCloseKey(hkey);
    return lResult == ERROR_SUCCESS ? 1 : 0;
}
