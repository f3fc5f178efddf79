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
uint32_t NameIndex::HashOf(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(Fold(c))) * 16777619u;
    return h;
}

// The table is kept at most half full, so a probe ends soon at an empty slot.
void NameIndex::Add(uint32_t hash, size_t at) {
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<uint64_t> old = std::move(slots_);
        slots_.assign(std::max<size_t>(16, 2 * old.size()), 0);
        size_t mask = slots_.size() - 1;
        for (uint64_t slot : old) {
            if (slot == 0) continue;
            size_t i = static_cast<uint32_t>(slot >> 32) & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }
    size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint64_t>(hash) << 32 | static_cast<uint32_t>(at + 1);
    ++used_;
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
