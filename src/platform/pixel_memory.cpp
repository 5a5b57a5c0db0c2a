#include "platform/pixel_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__wasm__)
#include <unistd.h>

#include <algorithm>
#endif

// Under AddressSanitizer every picture comes from the ordinary heap, where
// the sanitizer sees a write past its end.
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_PLAIN_PIXEL_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQ_PLAIN_PIXEL_MEMORY 1
#endif
#endif
#if defined(__linux__) && !defined(ZQ_PLAIN_PIXEL_MEMORY)
#define ZQ_HUGE_PIXEL_MEMORY 1
#include <sys/mman.h>
#endif

namespace {

#if defined(ZQ_HUGE_PIXEL_MEMORY)
constexpr size_t kHugePage = size_t{2} << 20;
// Blocks from this size up get pages of their own, aligned for huge pages.
constexpr size_t kLargeBlock = size_t{1} << 20;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }
#endif

#if defined(__wasm__)
// The browser's C library clears calloc's memory a word at a time; one fill
// instruction of the module's own does it many times faster. Kept out of
// line, so the compiler does not fold the two back into a calloc.
[[gnu::noinline]] void Clear(void* p, size_t bytes) { std::memset(p, 0, bytes); }
#endif

}  // namespace

void* AllocatePixelMemory(size_t bytes) {
    if (bytes == 0) bytes = 1;
#if defined(ZQ_HUGE_PIXEL_MEMORY)
    if (bytes >= kLargeBlock) {
        // Map one huge page more than needed, keep the aligned middle and
        // give the ends back; fresh anonymous pages read as zeros.
        const size_t length = RoundUp(bytes, kHugePage);
        void* raw =
            mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = RoundUp(start, kHugePage);
        if (aligned > start) munmap(raw, aligned - start);
        const uintptr_t end = start + length + kHugePage;
        if (end > aligned + length)
            munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
        void* p = reinterpret_cast<void*>(aligned);
        madvise(p, length, MADV_HUGEPAGE);  // a hint; without huge pages it is plain memory
        return p;
    }
#endif
#if defined(__wasm__)
    // The module's memory above the heap's end has never been handed out and
    // still holds the zeros it started with; a block that reaches there is
    // only cleared below the old end. The start's large pictures so stay
    // untouched until they are drawn into (the first touch of a page is the
    // costly part).
    auto* heapEnd = static_cast<uint8_t*>(sbrk(0));
    auto* p = static_cast<uint8_t*>(std::malloc(bytes));
    if (p == nullptr) throw std::bad_alloc();
    if (p < heapEnd) Clear(p, std::min<size_t>(bytes, static_cast<size_t>(heapEnd - p)));
    return p;
#else
    void* p = std::calloc(1, bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
#endif
}

void FreePixelMemory(void* p, size_t bytes) {
    if (p == nullptr) return;
    if (bytes == 0) bytes = 1;
#if defined(ZQ_HUGE_PIXEL_MEMORY)
    if (bytes >= kLargeBlock) {
        munmap(p, RoundUp(bytes, kHugePage));
        return;
    }
#endif
    std::free(p);
}
