// Finding and making keys and values in the hive tree.
#include "registry/hive.h"

#include <algorithm>

namespace port::reg {
namespace {

char Fold(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Only ASCII letters fold: other bytes are code-page characters whose case
// the host cannot know, so they must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Fold(x) == Fold(y); });
}

Key* FindSubkey(Key& parent, std::string_view name) {
    for (Key& k : parent.subkeys)
        if (SameName(k.name, name)) return &k;
    return nullptr;
}

const Key* FindPath(const Key& root, const Path& path) {
    const Key* key = &root;
    for (const std::string& name : path) {
        auto it = std::find_if(key->subkeys.begin(), key->subkeys.end(),
                               [&](const Key& k) { return SameName(k.name, name); });
        if (it == key->subkeys.end()) return nullptr;
        key = &*it;
    }
    return key;
}

Key& MakePath(Key& root, const Path& path, bool& created) {
    created = false;
    Key* key = &root;
    for (const std::string& name : path) {
        Key* next = FindSubkey(*key, name);
        if (next == nullptr) {
            key->subkeys.push_back(Key{name, {}, {}});
            next = &key->subkeys.back();
            created = true;
        }
        key = next;
    }
    return *key;
}

const Value* FindValue(const Key& key, std::string_view name) {
    for (const Value& v : key.values)
        if (SameName(v.name, name)) return &v;
    return nullptr;
}

bool SetValue(Key& key, Value value) {
    for (Value& v : key.values) {
        if (!SameName(v.name, value.name)) continue;
        if (v.type == value.type && v.data == value.data) return false;
        v.type = value.type;
        v.data = std::move(value.data);
        return true;
    }
    key.values.push_back(std::move(value));
    return true;
}

}  // namespace port::reg
