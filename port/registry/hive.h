// The hive: the keys and values of HKEY_CURRENT_USER as one tree in memory,
// and its text form in the hive file. Names compare without regard to ASCII
// case and keep the case they were made with, as on Windows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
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
constexpr size_t kMaxData = 64u << 20;   // bytes in one value (a change rewrites the hive)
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

// Places in a list by the hash of their names (folded as SameName folds
// them): open addressing over one flat table, so that a list of a hundred
// thousand names costs no allocation per name and few cache misses.
class NameIndex {
  public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    static uint32_t HashOf(std::string_view name);

    // The place, among those of this hash, that `same` accepts; or npos.
    template <class Same>
    size_t Find(uint32_t hash, Same same) const {
        if (slots_.empty()) return npos;
        size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            uint64_t slot = slots_[i];
            if (slot == 0) return npos;
            size_t at = static_cast<uint32_t>(slot) - 1;
            if (static_cast<uint32_t>(slot >> 32) == hash && same(at)) return at;
        }
    }
    void Add(uint32_t hash, size_t at);

  private:
    std::vector<uint64_t> slots_;  // 0: empty; else the hash, above the place + 1
    size_t used_ = 0;
};

bool SameName(std::string_view a, std::string_view b);

// The values or subkeys of a key, in the order they were made (the order the
// file keeps), found by name through an index once there are more than a few:
// a key may hold a hundred thousand. Elements change only through Find and
// Add, so a name never changes under the index. Not for use by two threads.
template <class T>
class NamedList {
  public:
    NamedList() = default;
    NamedList(std::initializer_list<T> items) : items_(items) {}
    NamedList(const NamedList& other) : items_(other.items_) {}
    NamedList(NamedList&&) noexcept = default;
    NamedList& operator=(const NamedList& other) {
        if (this != &other) {
            items_ = other.items_;
            index_.reset();
        }
        return *this;
    }
    NamedList& operator=(NamedList&&) noexcept = default;
    bool operator==(const NamedList& other) const { return items_ == other.items_; }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const T& at(size_t i) const { return items_.at(i); }
    const T& operator[](size_t i) const { return items_[i]; }
    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

    // The first element of that name, or null.
    const T* Find(std::string_view name) const {
        if (items_.size() <= kScanned) {
            for (const T& item : items_)
                if (SameName(item.name, name)) return &item;
            return nullptr;
        }
        if (!index_) {
            index_ = std::make_unique<NameIndex>();
            for (size_t i = 0; i < items_.size(); ++i) {
                std::string_view each = items_[i].name;
                uint32_t hash = NameIndex::HashOf(each);
                if (index_->Find(hash, Named(each)) == NameIndex::npos) index_->Add(hash, i);
            }
        }
        size_t at = index_->Find(NameIndex::HashOf(name), Named(name));
        return at == NameIndex::npos ? nullptr : &items_[at];
    }
    T* Find(std::string_view name) {
        return const_cast<T*>(static_cast<const NamedList*>(this)->Find(name));
    }
    // Appends `item`, whose name the caller found missing.
    T& Add(T item) {
        items_.push_back(std::move(item));
        if (index_) index_->Add(NameIndex::HashOf(items_.back().name), items_.size() - 1);
        return items_.back();
    }

  private:
    auto Named(std::string_view name) const {
        return [this, name](size_t at) { return SameName(items_[at].name, name); };
    }

    static constexpr size_t kScanned = 8;  // shorter lists are scanned
    std::vector<T> items_;
    mutable std::unique_ptr<NameIndex> index_;  // made by the first Find of a longer list
};

struct Key {
    std::string name;  // empty for the root
    NamedList<Value> values;
    NamedList<Key> subkeys;

    bool operator==(const Key&) const = default;
};

// Key names from the root down, the root itself being the empty path.
using Path = std::vector<std::string>;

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
// `sizeHint`, the size the text is likely to have (the file's), saves growing it.
std::string SerialiseHive(const Key& root, size_t sizeHint = 0);

// The version this build reads and writes, and the version that a hive of a
// later build names on its first line (`win32-port hive N`, N above ours, a
// blank and more words allowed after it); 0 for any other text, which
// ParseHive either reads or refuses. Only the first line is looked at.
constexpr unsigned kHiveVersion = 2;
unsigned LaterHiveVersion(std::string_view text);

}  // namespace port::reg
