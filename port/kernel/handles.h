// Typed handle tables. A handle value carries its kind in the low bits and a
// serial number that is never reused, so a null, stale or wrong-kind handle
// is simply not found and the Win32 call returns its failure value.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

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

template <class T, HandleKind K>
class HandleTable {
public:
    uintptr_t Add(std::unique_ptr<T> object) {
        uintptr_t value = (next_++ << kHandleKindBits) | static_cast<uintptr_t>(K);
        objects_.emplace(value, std::move(object));
        return value;
    }
    T* Find(uintptr_t value) const {
        auto it = objects_.find(value);
        return it == objects_.end() ? nullptr : it->second.get();
    }
    template <class H>
    T* Find(H handle) const {
        return Find(reinterpret_cast<uintptr_t>(handle));
    }
    bool Remove(uintptr_t value) { return objects_.erase(value) != 0; }
    template <class H>
    bool Remove(H handle) {
        return Remove(reinterpret_cast<uintptr_t>(handle));
    }
    size_t Size() const { return objects_.size(); }
    template <class F>
    void ForEach(F&& f) const {
        for (auto& [value, object] : objects_) f(value, *object);
    }

private:
    // Serials start high enough that no handle looks like a small integer
    // resource id or a special value such as HWND_TOPMOST.
    uintptr_t next_ = 0x1000;
    std::unordered_map<uintptr_t, std::unique_ptr<T>> objects_;
};

template <class H>
H ToHandle(uintptr_t value) {
    return reinterpret_cast<H>(value);
}

}  // namespace port
