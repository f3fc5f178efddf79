// A stand-in HKEY_CURRENT_USER held in memory, until the hive file lands.
#include <map>
#include <string>
#include <vector>

#include <windows.h>

namespace {
// The outer key is the whole backslash-joined path below HKEY_CURRENT_USER, the inner one the
// value name; a value keeps its type beside its raw bytes.
std::map<std::string, std::map<std::string, std::pair<DWORD, std::vector<BYTE>>>> g_keys;
// A handle stands for a path, not for the key's data, so two handles on one key see the same
// values and closing one leaves the other open.
std::map<uintptr_t, std::string> g_handles;
uintptr_t g_next = 0x10000;
std::string PathOf(HKEY key) {
    if (key == HKEY_CURRENT_USER) return "";
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(key));
    return it == g_handles.end() ? "?" : it->second;
}
}  // namespace

LSTATUS RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    std::string base = PathOf(parent);
    if (base == "?" || subKey == nullptr || result == nullptr) return ERROR_INVALID_HANDLE;
    // Directly below HKEY_CURRENT_USER the sub-key is the path itself, as a join would put a
    // backslash in front; below "Software", "Demo" gives "Software\Demo".
    std::string path = base.empty() ? subKey : base + "\\" + subKey;
    // This has to be asked before the next line, where operator[] adds the key if it is absent.
    bool existed = g_keys.count(path) != 0;
    g_keys[path];
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    g_handles[g_next] = path;
    *result = reinterpret_cast<HKEY>(g_next++);
    return ERROR_SUCCESS;
}
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    auto k = g_keys.find(PathOf(key));
    if (k == g_keys.end()) return ERROR_INVALID_HANDLE;
    auto v = k->second.find(name ? name : "");
    if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
    if (type) *type = v->second.first;
    if (size == nullptr) return ERROR_SUCCESS;
    // With 12 bytes stored and *size at 8, *size becomes 12 and no data is copied; a null data
    // pointer skips this and just learns the size.
    if (data && v->second.second.size() > *size) { *size = static_cast<DWORD>(v->second.second.size()); return ERROR_MORE_DATA; }
    if (data) std::copy(v->second.second.begin(), v->second.second.end(), data);
    *size = static_cast<DWORD>(v->second.second.size());
    return ERROR_SUCCESS;
}
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    auto k = g_keys.find(PathOf(key));
    if (k == g_keys.end()) return ERROR_INVALID_HANDLE;
    k->second[name ? name : ""] = {type, std::vector<BYTE>(data, data + size)};
    return ERROR_SUCCESS;
}
// The key and its values stay in g_keys; a second close finds nothing to erase and reports
// ERROR_INVALID_HANDLE.
LSTATUS RegCloseKey(HKEY key) { return g_handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }
LSTATUS RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    std::string base = PathOf(parent);
    if (base == "?" || subKey == nullptr || result == nullptr) return ERROR_INVALID_HANDLE;
    std::string path = base.empty() ? subKey : base + "\\" + subKey;
    if (!g_keys.count(path)) return ERROR_FILE_NOT_FOUND;
    g_handles[g_next] = path;
    *result = reinterpret_cast<HKEY>(g_next++);
    return ERROR_SUCCESS;
}
