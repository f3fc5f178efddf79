// The hive: the keys and values of HKEY_CURRENT_USER as one tree in memory,
// and its text form in the hive file. Names compare without regard to ASCII
// case and keep the case they were made with, as on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace port::reg {

// The limits Windows documents; the parser and the API refuse beyond them.
constexpr size_t kMaxKeyName = 255;      // bytes in one key name
constexpr size_t kMaxValueName = 16383;  // bytes in a value name
constexpr size_t kMaxDepth = 512;        // keys on a path below the root
constexpr size_t kMaxData = 64u << 20;   // bytes in one value (every call reads the hive whole)
// The hive file's text: one value at its largest in its widest form (every
// byte escaped as \xHH, four characters each) with 16 MiB beside it for the
// rest of the hive. Larger files are not read, and no write makes one.
constexpr size_t kMaxHiveText = 4 * kMaxData + (16u << 20);

struct Value {
    std::string name;  // empty: the key's default value
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;

    bool operator==(const Value&) const = default;
};

struct Key {
    std::string name;  // empty for the root
    std::vector<Value> values;
    std::vector<Key> subkeys;

    bool operator==(const Key&) const = default;
};

// Key names from the root down, the root itself being the empty path.
using Path = std::vector<std::string>;

bool SameName(std::string_view a, std::string_view b);

Key* FindSubkey(Key& parent, std::string_view name);
const Key* FindPath(const Key& root, const Path& path);
// The key at `path`, made together with every missing key above it; `created`
// tells whether any key had to be made.
Key& MakePath(Key& root, const Path& path, bool& created);

const Value* FindValue(const Key& key, std::string_view name);
// Stores `value` over any value of the same name, whatever its type, keeping
// the stored name's case. False when the key already held exactly that.
bool SetValue(Key& key, Value value);

// The text of the hive file; see the README for the format. ParseHive gives
// nothing for text that is not a whole, valid hive (a version-2 hive without
// its end line has been cut short); SerialiseHive writes version 2, and its
// text always parses back to an equal tree.
std::optional<Key> ParseHive(std::string_view text);
std::string SerialiseHive(const Key& root);

}  // namespace port::reg
