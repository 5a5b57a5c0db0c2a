// Memory for pictures. A new picture comes zeroed without its pages being
// touched, and large ones sit in huge pages where the system offers them:
// the start fills three 4 MB map pictures, and page by page that was a few
// thousand page faults, the largest part of the start on a virtual machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// Zeroed memory for `bytes` bytes (never null; throws std::bad_alloc).
void* AllocatePixelMemory(size_t bytes);
void FreePixelMemory(void* p, size_t bytes);

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}

    T* allocate(size_t n) { return static_cast<T*>(AllocatePixelMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreePixelMemory(p, n * sizeof(T)); }
    // Growing a vector leaves the new elements as the zeroed memory holds
    // them instead of writing zeros over every page.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

// Pixels of a picture; a fresh resize of an empty one reads as zeros.
using PixelVector = std::vector<uint32_t, PixelAllocator<uint32_t>>;
