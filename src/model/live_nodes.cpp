#include "live_nodes.h"

#include <cstdint>
#include <memory>
#include <mutex>

#include "address_table.h"
#include "object_node.h"

namespace shim {

namespace {

// The table key of an address: the address as a number.
std::uintptr_t keyOf(const void* address) { return reinterpret_cast<std::uintptr_t>(address); }

// The addresses of live nodes made outside arena blocks.
class AddressSet {
public:
    bool contains(const void* address) const { return table_.find(keyOf(address)) != nullptr; }

    void insert(const void* address) {
        table_.reserve(table_.size() + 1);
        bool added = false;
        table_.place(keyOf(address), added);
    }

    void erase(const void* address) { table_.erase(keyOf(address)); }

    std::size_t size() const { return table_.size(); }

private:
    struct Slot {
        std::uintptr_t key = 0;
    };
    AddressTable<Slot> table_;
};

// The nodes of one arena block: a bit for each place of the block a node can
// start at.
struct NodeSpan {
    static constexpr std::size_t kPlaceBytes = alignof(YoxiObjectNode);
    static constexpr std::size_t kWords = kLiveNodeSpanBytes / kPlaceBytes / 64;

    explicit NodeSpan(const void* first) : start(keyOf(first)) {}

    // Whether a node can start at `address` (which lies in the block).
    bool holdsPlace(const void* address) const { return offsetOf(address) % kPlaceBytes == 0; }
    // For a place a node can start at: whether its bit is set, and setting
    // or clearing it (true when that changed it).
    bool isLive(const void* address) const {
        return (live[wordOf(address)] & maskOf(address)) != 0;
    }
    bool setLive(const void* address, bool on) {
        if (isLive(address) == on) return false;
        live[wordOf(address)] ^= maskOf(address);
        return true;
    }

    const std::uintptr_t start;

private:
    std::uint64_t live[kWords] = {};

    std::uintptr_t offsetOf(const void* address) const { return keyOf(address) - start; }
    std::size_t wordOf(const void* address) const { return offsetOf(address) / kPlaceBytes / 64; }
    std::uint64_t maskOf(const void* address) const {
        return std::uint64_t{1} << (offsetOf(address) / kPlaceBytes % 64);
    }
};

// The arena blocks, found by the 64 KB granule of memory their first byte is
// in. Blocks are one granule long and do not overlap, so no two start in the
// same granule, and the block holding an address starts in that address's
// granule or in the one before it.
class SpanTable {
public:
    static constexpr unsigned kGranuleBits = 16;
    static_assert(std::size_t{1} << kGranuleBits == kLiveNodeSpanBytes, "a block is a granule");

    // The block holding `address`, or null.
    NodeSpan* find(const void* address) const {
        if (table_.size() == 0) return nullptr;
        const std::uintptr_t at = keyOf(address);
        const std::uintptr_t granule = at >> kGranuleBits;
        for (const std::uintptr_t candidate : {granule, granule - 1}) {
            const Slot* slot = table_.find(candidate);
            if (slot != nullptr && slot->span->start <= at &&
                at - slot->span->start < kLiveNodeSpanBytes) {
                return slot->span;
            }
        }
        return nullptr;
    }

    // May throw std::bad_alloc when the table grows (nothing changes then).
    void add(NodeSpan* span) {
        table_.reserve(table_.size() + 1);
        bool added = false;
        table_.place(span->start >> kGranuleBits, added).span = span;
    }

    // Takes the block starting at `start` out; returns it, or null.
    NodeSpan* remove(const void* start) {
        const std::uintptr_t granule = keyOf(start) >> kGranuleBits;
        const Slot* slot = table_.find(granule);
        if (slot == nullptr) return nullptr;
        NodeSpan* removed = slot->span;
        table_.erase(granule);
        return removed;
    }

private:
    struct Slot {
        std::uintptr_t key = 0;  // the granule
        NodeSpan* span = nullptr;
    };
    AddressTable<Slot> table_;
};

struct LiveNodeTable {
    std::mutex mutex;
    AddressSet addresses;  // nodes outside arena blocks
    SpanTable spans;
    std::size_t spanNodes = 0;  // live nodes kept by bit

    bool contains(const void* address) const {
        if (const NodeSpan* span = spans.find(address)) {
            return span->holdsPlace(address) && span->isLive(address);
        }
        return addresses.contains(address);
    }
};

// Never destroyed: nodes may still be released during process teardown (for
// example by a static that holds one), and their destructors unregister here.
LiveNodeTable& liveNodeTable() {
    static LiveNodeTable* table = new LiveNodeTable();
    return *table;
}

}  // namespace

void addLiveNodeSpan(const void* start) {
    auto span = std::make_unique<NodeSpan>(start);
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.spans.add(span.get());
    span.release();  // the table owns it now
}

void removeLiveNodeSpan(const void* start) noexcept {
    LiveNodeTable& table = liveNodeTable();
    std::unique_ptr<NodeSpan> span;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        span.reset(table.spans.remove(start));
    }
}

void registerLiveNode(const YoxiObjectNode* node) {
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.addresses.insert(node);
}

LiveNodeBatch::~LiveNodeBatch() { registerListed(); }

void LiveNodeBatch::reserve(std::size_t count) {
    registerListed();
    if (capacity_ < count) {
        nodes_.reset(new const void*[count]);
        capacity_ = count;
    }
}

void LiveNodeBatch::registerListed() noexcept {
    if (listed_ == 0) return;
    LiveNodeTable& table = liveNodeTable();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        // Each node sets its bit in the record of its arena block; nodes
        // listed one after another are mostly of the same block.
        NodeSpan* span = nullptr;
        for (std::size_t i = 0; i < listed_; ++i) {
            const void* address = nodes_[i];
            const std::uintptr_t at = keyOf(address);
            if (span == nullptr || at - span->start >= kLiveNodeSpanBytes) {
                span = table.spans.find(address);
            }
            // A node of no arena block stays unregistered: value refs to it
            // resolve to nothing, which is safe (see live_nodes.h).
            if (span != nullptr && span->holdsPlace(address) && span->setLive(address, true)) {
                ++table.spanNodes;
            }
        }
    }
    listed_ = 0;
}

void unregisterLiveNode(const YoxiObjectNode* node) {
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (NodeSpan* span = table.spans.find(node)) {
        if (span->holdsPlace(node) && span->setLive(node, false)) --table.spanNodes;
        return;
    }
    table.addresses.erase(node);
}

bool isLiveNodeAddress(const void* address) {
    if (address == nullptr) return false;
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.contains(address);
}

std::size_t liveNodeCount() {
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.addresses.size() + table.spanNodes;
}

NodeRef liveNodeFromAddress(const void* address) {
    if (address == nullptr) return nullptr;
    NodeRef node;
    LiveNodeTable& table = liveNodeTable();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        // While the address is listed the node's destructor has not finished
        // unregistering it (it waits for this lock), so the weak self reference
        // is intact; if the last owner is already gone, lock() gives empty.
        if (table.contains(address)) {
            auto* listed = static_cast<YoxiObjectNode*>(const_cast<void*>(address));
            node = listed->weak_from_this().lock();
        }
    }
    // The lock is released before `node` can drop what may be the last
    // reference (whose destructor would take the lock again).
    return node;
}

}  // namespace shim
