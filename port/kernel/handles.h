// Typed handle tables. A handle value carries its kind in the low bits, its
// slot and the slot's generation above them, so a null, stale or wrong-kind
// handle is simply not found and the Win32 call returns its failure value.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace port {

enum class HandleKind : uintptr_t {
    Window = 1,
    Dc,
    Gdi,  // pens, brushes and bitmaps share HGDIOBJ
    Menu,
    Icon,
    Key,
    Mutex,
};

constexpr int kHandleKindBits = 4;

// A handle value is (generation << 28 | slot) << 4 | kind: the slot makes
// the lookup an index, and the generation, bumped each time a slot is
// reused, makes a stale handle miss. Generations have 32 bits, so a slot
// would have to be reused four billion times before a value came back.
template <class T, HandleKind K>
class HandleTable {
public:
    uintptr_t Add(std::unique_ptr<T> object) {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<uint32_t>(slots_.size());
            slots_.push_back(Slot{});
        }
        Slot& s = slots_[slot];
        s.generation++;
        s.object = std::move(object);
        ++size_;
        return Encode(slot, s.generation);
    }
    T* Find(uintptr_t value) const {
        const Slot* s = SlotOf(value);
        return s != nullptr ? s->object.get() : nullptr;
    }
    template <class H>
    T* Find(H handle) const {
        return Find(reinterpret_cast<uintptr_t>(handle));
    }
    bool Remove(uintptr_t value) {
        // Released once the slot is freed: the object's destructor may look
        // other handles up, this one no longer among them.
        return Take(value) != nullptr;
    }
    // Frees the handle and hands its object back, for reuse under a new
    // handle (the free list keeps its storage, so this allocates nothing).
    std::unique_ptr<T> Take(uintptr_t value) {
        Slot* s = const_cast<Slot*>(SlotOf(value));
        if (s == nullptr) return nullptr;
        std::unique_ptr<T> gone = std::move(s->object);
        free_.push_back(static_cast<uint32_t>(s - slots_.data()));
        --size_;
        return gone;
    }
    template <class H>
    bool Remove(H handle) {
        return Remove(reinterpret_cast<uintptr_t>(handle));
    }
    size_t Size() const { return size_; }
    template <class F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].object) f(Encode(static_cast<uint32_t>(i), slots_[i].generation), *slots_[i].object);
    }

private:
    struct Slot {
        uint32_t generation = 0;
        std::unique_ptr<T> object;
    };
    static constexpr int kSlotBits = 24;
    // Slots start at an offset, so that no handle looks like a small integer
    // resource id or a special value such as HWND_TOPMOST.
    static constexpr uintptr_t kSlotBase = 0x100;

    static uintptr_t Encode(uint32_t slot, uint32_t generation) {
        uintptr_t body = (static_cast<uintptr_t>(generation) << kSlotBits) | (slot + kSlotBase);
        return (body << kHandleKindBits) | static_cast<uintptr_t>(K);
    }
    const Slot* SlotOf(uintptr_t value) const {
        if ((value & ((uintptr_t{1} << kHandleKindBits) - 1)) != static_cast<uintptr_t>(K)) return nullptr;
        uintptr_t body = value >> kHandleKindBits;
        uintptr_t slot = (body & ((uintptr_t{1} << kSlotBits) - 1));
        if (slot < kSlotBase) return nullptr;
        slot -= kSlotBase;
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        if (s.object == nullptr || (body >> kSlotBits) != s.generation) return nullptr;
        return &s;
    }

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t size_ = 0;
};

template <class H>
H ToHandle(uintptr_t value) {
    return reinterpret_cast<H>(value);
}

}  // namespace port
