/*
 * Counterparts of malloc, realloc and free that count the bytes in use per thread and refuse a
 * request that would pass the thread's limit. Each block carries its size in front, so that
 * resizing and freeing can correct the count. A DecodeAllocationBound sets the limit for its
 * lifetime and tells whether a request was refused.
 */
#include "decode_allocation.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace shim {

namespace {

// Each block starts with its size, kept in a header that keeps the block
// aligned as malloc's own are.
constexpr std::size_t kHeader = 16;

struct ThreadCount {
    std::size_t inUse = 0;
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    bool refused = false;
};

thread_local ThreadCount t_count;

// `held` is the size of the block being replaced, 0 for a new one. With 40 in use and a limit of
// 100, resizing a block of 30 leaves 10 for the others, so up to 90 fits. The first test keeps
// size + kHeader from overflowing.
bool fits(std::size_t held, std::size_t wanted) {
    const ThreadCount& c = t_count;
    const std::size_t others = c.inUse >= held ? c.inUse - held : 0;
    return wanted <= std::numeric_limits<std::size_t>::max() - kHeader && others <= c.limit &&
           wanted <= c.limit - others;
}

std::size_t& blockSize(void* base) { return *static_cast<std::size_t*>(base); }

// Stops at 0 instead of wrapping, as a block may be freed on a thread that did not count it.
void release(std::size_t size) { t_count.inUse = size > t_count.inUse ? 0 : t_count.inUse - size; }

}  // namespace

void* stbAllocate(std::size_t size) {
    if (!fits(0, size)) {
        t_count.refused = true;
        return nullptr;
    }
    void* base = std::malloc(size + kHeader);
    if (base == nullptr) return nullptr;
    blockSize(base) = size;
    t_count.inUse += size;
    return static_cast<unsigned char*>(base) + kHeader;
}

void* stbReallocate(void* pointer, std::size_t size) {
    if (pointer == nullptr) return stbAllocate(size);
    void* base = static_cast<unsigned char*>(pointer) - kHeader;
    const std::size_t old = blockSize(base);
    if (!fits(old, size)) {
        t_count.refused = true;
        return nullptr;  // the old block stays, as realloc leaves it
    }
    void* moved = std::realloc(base, size + kHeader);
    if (moved == nullptr) return nullptr;
    blockSize(moved) = size;
    release(old);
    t_count.inUse += size;
    return static_cast<unsigned char*>(moved) + kHeader;
}

void stbRelease(void* pointer) {
    if (pointer == nullptr) return;
    void* base = static_cast<unsigned char*>(pointer) - kHeader;
    release(blockSize(base));
    std::free(base);
}

DecodeAllocationBound::DecodeAllocationBound(std::size_t bytes)
    : previousLimit_(t_count.limit), previousRefused_(t_count.refused) {
    // Bytes already in use do not eat into the bound: with 40 in use, a bound of 100 sets the
    // limit to 140. The sum is capped at the largest size_t.
    const std::size_t room = std::numeric_limits<std::size_t>::max() - t_count.inUse;
    t_count.limit = t_count.inUse + (bytes < room ? bytes : room);
    t_count.refused = false;
}

// Restores the enclosing bound's state, so nested bounds must end in reverse order on the thread
// that made them.
DecodeAllocationBound::~DecodeAllocationBound() {
    t_count.limit = previousLimit_;
    t_count.refused = previousRefused_;
}

bool DecodeAllocationBound::refused() const { return t_count.refused; }

}  // namespace shim
