// RegCreateKeyExA, RegOpenKeyExA, RegQueryValueExA, RegSetValueExA and RegCloseKey over the
// hive file. A key handle names a path below HKEY_CURRENT_USER, not a place
// in memory: every call looks at the hive as it is on disk now (parsing it
// again only when it has changed), so what other processes wrote is seen,
// and every change is in the file before the call returns.
#include <cstring>
#include <memory>
#include <new>

#include "kernel/faults.h"
#include "kernel/handles.h"
#include "registry/hive_file.h"
#include "registry/keys.h"

namespace port::reg {
namespace {

struct OpenKey {
    Path path;
    REGSAM access = 0;
};

using KeyTable = HandleTable<OpenKey, HandleKind::Key>;

KeyTable& Keys() {
    static KeyTable table;
    return table;
}

// The open key behind a handle; HKEY_CURRENT_USER is always open, fully.
const OpenKey* Resolve(HKEY key) {
    static const OpenKey currentUser{{}, KEY_ALL_ACCESS};
    if (key == HKEY_CURRENT_USER) return &currentUser;
    return Keys().Find(key);
}

// "A\B\C" below `base`. An empty or null sub-key names the base itself; a
// single trailing backslash is allowed, as Windows allows it.
LSTATUS JoinPath(const Path& base, LPCSTR subKey, Path& path) {
    path = base;
    std::string_view rest = subKey != nullptr ? subKey : "";
    if (rest.ends_with('\\')) rest.remove_suffix(1);
    if (rest.empty()) return ERROR_SUCCESS;
    for (;;) {
        size_t slash = rest.find('\\');
        std::string_view name = rest.substr(0, slash);
        if (name.empty()) return ERROR_BAD_PATHNAME;
        if (name.size() > kMaxKeyName || path.size() >= kMaxDepth) return ERROR_INVALID_PARAMETER;
        path.emplace_back(name);
        if (slash == std::string_view::npos) return ERROR_SUCCESS;
        rest.remove_prefix(slash + 1);
    }
}

// No exception crosses a Win32 signature: running out of memory is an error
// code like any other.
template <class F>
LSTATUS Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_INVALID_DATA;
    }
}

LSTATUS CreateKey(const OpenKey& base, LPCSTR subKey, REGSAM access, PHKEY result,
                  LPDWORD disposition) {
    Path path;
    if (LSTATUS status = JoinPath(base.path, subKey, path)) return status;
    // Most calls open a key that is there already: no lock, no write. A hive
    // that cannot be read is left to the write, which says why (a later
    // build's hive is refused by both).
    const Key* root = nullptr;
    LSTATUS loaded = LoadHive(root);
    if (loaded == ERROR_UNKNOWN_REVISION) return loaded;
    bool created = false;
    if (loaded != ERROR_SUCCESS || FindPath(*root, path) == nullptr) {
        LSTATUS status = UpdateHive([&](Key& fresh, bool& changed) {
            MakePath(fresh, path, created);
            changed = created;
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS) return status;
    }
    auto key = std::make_unique<OpenKey>();
    key->path = std::move(path);
    key->access = access;
    *result = port::ToHandle<HKEY>(Keys().Add(std::move(key)));
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

}  // namespace

size_t OpenKeyHandles() {
    return Keys().Size();
}

}  // namespace port::reg

using namespace port::reg;

LSTATUS RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                        REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                        LPDWORD disposition) {
    (void)keyClass;  // classes are kept by nobody and read by nobody
    (void)security;  // the hive is private to the user as a whole
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const OpenKey* base = Resolve(parent);
    if (base == nullptr) return ERROR_INVALID_HANDLE;
    if (port::ShouldFail("RegCreateKeyExA")) return ERROR_ACCESS_DENIED;
    if (reserved != 0 || options != REG_OPTION_NON_VOLATILE) return ERROR_INVALID_PARAMETER;
    if ((base->access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
    return Guarded([&] { return CreateKey(*base, subKey, access, result, disposition); });
}

LSTATUS RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const OpenKey* base = Resolve(parent);
    if (base == nullptr) return ERROR_INVALID_HANDLE;
    if (options != 0) return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LSTATUS {
        Path path;
        if (LSTATUS status = JoinPath(base->path, subKey, path)) return status;
        const Key* root = nullptr;
        if (LSTATUS status = LoadHive(root)) return status;
        if (FindPath(*root, path) == nullptr) return ERROR_FILE_NOT_FOUND;
        auto key = std::make_unique<OpenKey>();
        key->path = std::move(path);
        key->access = access;
        *result = port::ToHandle<HKEY>(Keys().Add(std::move(key)));
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD size) {
    if (reserved != nullptr || (data != nullptr && size == nullptr)) return ERROR_INVALID_PARAMETER;
    const OpenKey* open = Resolve(key);
    if (open == nullptr) return ERROR_INVALID_HANDLE;
    if (port::ShouldFail("RegQueryValueExA")) return ERROR_ACCESS_DENIED;
    if ((open->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
    return Guarded([&]() -> LSTATUS {
        const Key* root = nullptr;
        if (LSTATUS status = LoadHive(root)) return status;
        const Key* found = FindPath(*root, open->path);
        const Value* value =
            found != nullptr ? FindValue(*found, name != nullptr ? name : "") : nullptr;
        if (value == nullptr) return ERROR_FILE_NOT_FOUND;
        if (type != nullptr) *type = value->type;
        DWORD needed = static_cast<DWORD>(value->data.size());
        if (data != nullptr && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;  // the caller's buffer is left as it was
        }
        if (data != nullptr && needed > 0) std::memcpy(data, value->data.data(), needed);
        if (size != nullptr) *size = needed;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size) {
    const OpenKey* open = Resolve(key);
    if (open == nullptr) return ERROR_INVALID_HANDLE;
    if (port::ShouldFail("RegSetValueExA")) return ERROR_ACCESS_DENIED;
    if (reserved != 0) return ERROR_INVALID_PARAMETER;
    if ((open->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    if (data == nullptr && size != 0) return ERROR_NOACCESS;
    std::string_view valueName = name != nullptr ? name : "";
    if (valueName.size() > kMaxValueName || size > kMaxData) return ERROR_INVALID_PARAMETER;
    return Guarded([&] {
        Value value{std::string(valueName), type, {}};
        if (size > 0) value.data.assign(data, data + size);
        // A key that vanished from the file (edited away, or in a hive that
        // was moved aside) comes back with the value, so the write is kept.
        return UpdateHive([&](Key& root, bool& changed) {
            bool created = false;
            Key& target = MakePath(root, open->path, created);
            changed = SetValue(target, std::move(value)) || created;
            return ERROR_SUCCESS;
        });
    });
}

LSTATUS RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;  // predefined: never really closed
    if (Keys().Find(key) == nullptr) return ERROR_INVALID_HANDLE;
    if (port::ShouldFail("RegCloseKey")) return ERROR_INVALID_HANDLE;
    Keys().Remove(key);
    return ERROR_SUCCESS;
}
