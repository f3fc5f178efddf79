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

// A handle value is (generation << 24 | slot + 0x100) << 4 | kind: the slot
// makes the lookup an index, and the generation, bumped each time a slot is
// reused, makes a stale handle miss. Generations have 36 bits, so a slot
// would have to be reused billions of times before a value came back.
//
// Each slot keeps the whole value of its live handle, so a look-up is one
// bounds check and one comparison: the kind, the slot and the generation are
// all in it. A free or retired slot keeps its generation with the slot bits
// cleared: a value with those bits clear falls below the base, so no look-up
// ever reaches a comparison with it.
template <class T, HandleKind K>
class HandleTable {
public:
    constexpr HandleTable() noexcept = default;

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
        s.object = std::move(object);
        return Issue(slot);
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
        s->value &= ~kSlotMask;
        free_.push_back(static_cast<uint32_t>(s - slots_.data()));
        --size_;
        return gone;
    }
    template <class H>
    bool Remove(H handle) {
        return Remove(reinterpret_cast<uintptr_t>(handle));
    }
    // Ends the handle but keeps its object in the slot, for Reissue to hand
    // out again under a new handle: objects that come and go often are
    // then neither freed nor moved. Returns the slot, or -1 for no such
    // handle. A retired slot counts neither in Size nor in ForEach.
    long Retire(uintptr_t value) {
        Slot* s = const_cast<Slot*>(SlotOf(value));
        if (s == nullptr) return -1;
        s->value &= ~kSlotMask;
        --size_;
        return static_cast<long>(s - slots_.data());
    }
    // The object of a retired slot, and the new handle that finds it.
    T& Retired(long slot) const { return *slots_[static_cast<size_t>(slot)].object; }
    uintptr_t Reissue(long slot) { return Issue(static_cast<uint32_t>(slot)); }

    size_t Size() const { return size_; }
    template <class F>
    void ForEach(F&& f) const {
        for (const Slot& s : slots_)
            if ((s.value & kSlotMask) != 0 && s.object) f(s.value, *s.object);
    }

private:
    struct Slot {
        uintptr_t value = 0;  // the live handle, or the last one with its slot cleared
        std::unique_ptr<T> object;
    };
    static constexpr int kSlotBits = 24;
    static constexpr uintptr_t kSlotMask = ((uintptr_t{1} << kSlotBits) - 1) << kHandleKindBits;
    // Slots start at an offset, so that no handle looks like a small integer
    // resource id or a special value such as HWND_TOPMOST.
    static constexpr uintptr_t kSlotBase = 0x100;

    uintptr_t Issue(uint32_t slot) {
        Slot& s = slots_[slot];
        uintptr_t generation = (s.value >> (kHandleKindBits + kSlotBits)) + 1;
        uintptr_t body = (generation << kSlotBits) | (slot + kSlotBase);
        s.value = (body << kHandleKindBits) | static_cast<uintptr_t>(K);
        ++size_;
        return s.value;
    }
    const Slot* SlotOf(uintptr_t value) const {
        // The slot bits sit just above the kind's, and a slot takes as many
        // bytes as the kind's bits count: masked out, they are the slot's
        // offset in bytes, plus the base's. Below the base the subtraction
        // wraps, and the bounds check misses.
        static_assert(sizeof(Slot) == uintptr_t{1} << kHandleKindBits);
        uintptr_t offset = (value & kSlotMask) - (kSlotBase << kHandleKindBits);
        if (offset >= slots_.size() * sizeof(Slot)) return nullptr;
        const auto* s = reinterpret_cast<const Slot*>(reinterpret_cast<const char*>(slots_.data()) + offset);
        return s->value == value ? s : nullptr;
    }

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t size_ = 0;
};

// A table that lives from before main until the process ends: set up at
// compile time, so that reaching it costs no check of a guard, and never
// torn down, so that nothing run at exit can find it gone.
template <class T>
union Lasting {
    constexpr Lasting() noexcept : value() {}
    ~Lasting() {}  // NOLINT(modernize-use-equals-default): the point is to do nothing
    T value;
};

template <class H>
H ToHandle(uintptr_t value) {
    return reinterpret_cast<H>(value);
}

}  // namespace port
