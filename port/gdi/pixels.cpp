// Shared pixel blocks, and the few kept for reuse.
#include <algorithm>
#include <cstring>
#include <new>

#include "gdi/surface.h"

namespace port::gdi {
namespace {

constexpr size_t kLineBytes = 64;
constexpr std::align_val_t kLine{kLineBytes};
// A redraw gives back and takes again one block of its size: a few are
// kept, of a megabyte at most each.
constexpr int kMaxSpares = 4;
constexpr size_t kLargestSpare = size_t{256} * 1024;  // pixels

struct Spares {
    void* blocks[kMaxSpares] = {};
    int count = 0;
};
constinit Spares g_spares;

}  // namespace

Pixels::Block* Pixels::Take(size_t count) {
    for (int i = g_spares.count - 1; i >= 0; --i) {
        auto* block = static_cast<Block*>(g_spares.blocks[i]);
        if (block->count != count) continue;
        g_spares.blocks[i] = g_spares.blocks[--g_spares.count];
        block->refs = 1;
        return block;
    }
    // One allocation: the block's counts on the first line, its pixels from
    // the second on.
    void* memory = ::operator new(kLineBytes + count * sizeof(uint32_t), kLine);
    auto* pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(memory) + kLineBytes);
    return new (memory) Block{1, count, pixels};
}

void Pixels::GiveBack(Block* block) {
    if (g_spares.count < kMaxSpares && block->count <= kLargestSpare) {
        g_spares.blocks[g_spares.count++] = block;
        return;
    }
    ::operator delete(block, kLine);
}

Pixels::Pixels(size_t count, uint32_t fill) {
    Hold(Take(count));
    std::fill_n(pixels_, count, fill);
}

void Pixels::Unshare() {
    Block* own = Take(block_->count);
    std::memcpy(own->pixels, pixels_, block_->count * sizeof(uint32_t));
    Release(block_);
    Hold(own);
}

void Pixels::resize(size_t count) {
    if (count == size()) return;
    Block* sized = Take(count);
    size_t kept = std::min(count, size());
    if (kept > 0) std::memcpy(sized->pixels, pixels_, kept * sizeof(uint32_t));
    std::fill_n(sized->pixels + kept, count - kept, 0u);
    Release(block_);
    Hold(sized);
}

void Pixels::assign(const uint32_t* first, const uint32_t* last) {
    auto count = static_cast<size_t>(last - first);
    if (block_ != nullptr && block_->refs == 1 && block_->count == count) {
        std::memmove(pixels_, first, count * sizeof(uint32_t));
        return;
    }
    // The old block goes only after the copy: `first` may point into it.
    Block* fresh = Take(count);
    if (count > 0) std::memcpy(fresh->pixels, first, count * sizeof(uint32_t));
    Release(block_);
    Hold(fresh);
}

}  // namespace port::gdi
