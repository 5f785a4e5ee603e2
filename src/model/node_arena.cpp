#include "node_arena.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "live_nodes.h"

namespace shim {

namespace {

// Slots are aligned like the heap aligns its blocks.
constexpr std::size_t kAlign = 16;
// A block is what the live-node table keeps by bit, so its nodes register
// and unregister there without an entry each.
constexpr std::size_t kBlockBytes = kLiveNodeSpanBytes;

constexpr std::size_t roundUp(std::size_t bytes) { return (bytes + kAlign - 1) & ~(kAlign - 1); }

// Room one node takes with its control block (the node, the control block's
// table pointer and counts, the block pointer): an upper bound, checked when
// the slot is handed out.
constexpr std::size_t kSlotBytes = roundUp(sizeof(YoxiObjectNode) + 64);
// Longer names get a heap copy of their own: a block is for many nodes.
constexpr std::size_t kMaxNameUnitsInBlock = 256;
// Added to a block's holds while its arena may still hand out slots of it, so
// that nodes released early cannot bring the count to zero before then.
constexpr std::size_t kOpen = std::size_t{1} << 30;

std::atomic<std::size_t> g_blocksAlive{0};

}  // namespace

struct NodeArena::Block {
    // Slots handed out and not yet given back, plus kOpen while open.
    std::atomic<std::size_t> holds{kOpen};
    // Slots handed out; only the arena's thread touches it, while open.
    std::size_t made = 0;
    char* next = nullptr;
    char* end = nullptr;
};

namespace {

constexpr std::size_t kHeaderBytes = roundUp(sizeof(NodeArena::Block));
static_assert(kHeaderBytes + 64 * (kSlotBytes + kMaxNameUnitsInBlock * sizeof(char16_t)) <=
                  kBlockBytes,
              "a block holds many nodes");

NodeArena::Block* newBlock() {
    void* memory = std::malloc(kBlockBytes);
    if (memory == nullptr) throw std::bad_alloc();
    auto* block = new (memory) NodeArena::Block();
    try {
        addLiveNodeSpan(block);
    } catch (...) {
        block->~Block();
        std::free(memory);
        throw;
    }
    block->next = static_cast<char*>(memory) + kHeaderBytes;
    block->end = static_cast<char*>(memory) + kBlockBytes;
    g_blocksAlive.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void dropHolds(NodeArena::Block* block, std::size_t count) noexcept {
    if (block->holds.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~Block();
        removeLiveNodeSpan(block);
        std::free(block);
        g_blocksAlive.fetch_sub(1, std::memory_order_relaxed);
    }
}

// The allocator a node's shared ownership is made with: hands out the next
// slot of its block and gives a slot back by dropping one hold. The control
// block keeps a copy of it, so the slot goes back to the block it came from.
template <class T>
struct BlockAllocator {
    using value_type = T;

    explicit BlockAllocator(NodeArena::Block* b) noexcept : block(b) {}
    template <class U>
    BlockAllocator(const BlockAllocator<U>& other) noexcept : block(other.block) {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = roundUp(n * sizeof(T));
        if (bytes > kSlotBytes || bytes > static_cast<std::size_t>(block->end - block->next)) {
            throw std::bad_alloc();  // not expected: make() leaves a slot of room
        }
        T* slot = reinterpret_cast<T*>(block->next);
        block->next += bytes;
        ++block->made;
        return slot;
    }
    void deallocate(T*, std::size_t) noexcept { dropHolds(block, 1); }

    template <class U>
    bool operator==(const BlockAllocator<U>& other) const noexcept {
        return block == other.block;
    }
    template <class U>
    bool operator!=(const BlockAllocator<U>& other) const noexcept {
        return block != other.block;
    }

    NodeArena::Block* block;
};

}  // namespace

NodeArena::~NodeArena() { closeBlock(); }

void NodeArena::closeBlock() noexcept {
    if (block_ == nullptr) return;
    Block* block = block_;
    block_ = nullptr;
    // What stays held is the slots made and not yet given back.
    dropHolds(block, kOpen - block->made);
}

NodeRef NodeArena::allocate(std::size_t extraBytes) {
    if (block_ == nullptr ||
        static_cast<std::size_t>(block_->end - block_->next) < kSlotBytes + extraBytes) {
        Block* fresh = newBlock();  // may throw; the current block is still whole then
        closeBlock();
        block_ = fresh;
    }
    return std::allocate_shared<YoxiObjectNode>(BlockAllocator<YoxiObjectNode>(block_));
}

NodeRef NodeArena::make() { return allocate(0); }

NodeRef NodeArena::make(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxNameUnitsInBlock) {
        NodeRef node = allocate(0);
        node->name = name;
        return node;
    }
    const std::size_t nameBytes = roundUp(name.size() * sizeof(char16_t));
    NodeRef node = allocate(nameBytes);
    // The units follow the node's slot in the same block, so they are freed
    // no earlier than the node.
    auto* units = reinterpret_cast<char16_t*>(block_->next);
    block_->next += nameBytes;
    // A plain loop: names are short, and the block copy a memcpy of unknown
    // size becomes here starts slowly.
    for (std::size_t i = 0; i < name.size(); ++i) units[i] = name[i];
    node->name.refer(units, static_cast<std::uint32_t>(name.size()));
    return node;
}

std::size_t NodeArena::blocksAlive() { return g_blocksAlive.load(std::memory_order_relaxed); }

}  // namespace shim
