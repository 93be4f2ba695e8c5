#include "AllocationPeak.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> Held{0};
std::atomic<size_t> Peak{0};

// Each block carries its size in front, so delete knows what it gives back; a header as large as
// the strictest fundamental alignment keeps the block behind it aligned as malloc's own.
constexpr size_t Header = alignof(std::max_align_t);

} // namespace

void* operator new(size_t Size) {
    if (Size > SIZE_MAX - Header)
        throw std::bad_alloc();
    auto* Block = static_cast<unsigned char*>(std::malloc(Size + Header));
    if (!Block)
        throw std::bad_alloc();
    *reinterpret_cast<size_t*>(Block) = Size;
    const size_t Now = Held += Size;
    size_t Before = Peak;
    while (Now > Before && !Peak.compare_exchange_weak(Before, Now)) {
    }
    return Block + Header;
}

void operator delete(void* Memory) noexcept {
    if (!Memory)
        return;
    auto* Block = static_cast<unsigned char*>(Memory) - Header;
    Held -= *reinterpret_cast<size_t*>(Block);
    std::free(Block);
}

void operator delete(void* Memory, size_t) noexcept { operator delete(Memory); }

TAllocationPeak::TAllocationPeak() : FStart(Held) { Peak = FStart; }

size_t TAllocationPeak::Bytes() const { return Peak - FStart; }
