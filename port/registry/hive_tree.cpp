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

// FNV-1a over the folded bytes: names that SameName matches hash alike.
size_t NameIndex::Hash::operator()(std::string_view name) const {
    uint64_t h = 14695981039346656037ull;
    for (char c : name) h = (h ^ static_cast<unsigned char>(Fold(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
}

bool NameIndex::Same::operator()(std::string_view a, std::string_view b) const {
    return SameName(a, b);
}

size_t NameIndex::Find(std::string_view name) const {
    auto it = places_.find(name);
    return it == places_.end() ? npos : it->second;
}

void NameIndex::Add(std::string_view name, size_t at) {
    places_.emplace(std::string(name), at);
}

Key* FindSubkey(Key& parent, std::string_view name) {
    return parent.subkeys.Find(name);
}

const Key* FindPath(const Key& root, const Path& path) {
    const Key* key = &root;
    for (const std::string& name : path)
        if ((key = key->subkeys.Find(name)) == nullptr) return nullptr;
    return key;
}

Key& MakePath(Key& root, const Path& path, bool& created) {
    created = false;
    Key* key = &root;
    for (const std::string& name : path) {
        Key* next = key->subkeys.Find(name);
        if (next == nullptr) {
            next = &key->subkeys.Add(Key{name, {}, {}});
            created = true;
        }
        key = next;
    }
    return *key;
}

const Value* FindValue(const Key& key, std::string_view name) {
    return key.values.Find(name);
}

bool SetValue(Key& key, Value value) {
    Value* v = key.values.Find(value.name);
    if (v == nullptr) {
        key.values.Add(std::move(value));
        return true;
    }
    if (v->type == value.type && v->data == value.data) return false;
    v->type = value.type;
    v->data = std::move(value.data);
    return true;
}

}  // namespace port::reg
