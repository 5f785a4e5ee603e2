// The memory stb_image takes while it decodes an image file, counted and
// bounded: a small PNG whose data inflates far beyond what its header
// promises makes the decode fail instead of taking the game's memory.
#pragma once

#include <cstddef>

namespace shim {

// stb_image's allocator (STBI_MALLOC, STBI_REALLOC, STBI_FREE). Blocks are
// counted per thread; an allocation that would pass the bound set by a live
// DecodeAllocationBound on this thread returns null, which stb_image reports
// as "out of memory".
void* stbAllocate(std::size_t size);
void* stbReallocate(void* pointer, std::size_t size);
void stbRelease(void* pointer);

// While alive, stb_image may hold at most `bytes` more on this thread than
// when it was made.
class DecodeAllocationBound {
public:
    explicit DecodeAllocationBound(std::size_t bytes);
    ~DecodeAllocationBound();
    DecodeAllocationBound(const DecodeAllocationBound&) = delete;
    DecodeAllocationBound& operator=(const DecodeAllocationBound&) = delete;
    // Whether an allocation was refused under this bound.
    bool refused() const;

private:
    std::size_t previousLimit_;
    bool previousRefused_;
};

}  // namespace shim
