#include "live_nodes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "object_node.h"

namespace shim {

namespace {

// An open-addressed set of addresses (linear probing, at most half full):
// adding or removing a node allocates nothing except when the table grows.
class AddressSet {
public:
    bool contains(const void* address) const {
        if (slots_.empty()) return false;
        for (std::size_t at = home(address);; at = next(at)) {
            if (slots_[at] == address) return true;
            if (slots_[at] == nullptr) return false;
        }
    }

    void reserve(std::size_t count) {
        std::size_t capacity = slots_.empty() ? kInitialSlots : slots_.size();
        while (capacity < count * 2) capacity *= 2;
        if (capacity != slots_.size()) rehash(capacity);
    }

    void insert(const void* address) {
        reserve(count_ + reservedRoom_ + 1);
        place(address);
    }

    // Room kept free for batches (see LiveNodeBatch): single inserts grow
    // the table before they would eat into it.
    void holdRoom(std::size_t count) {
        reserve(count_ + reservedRoom_ + count);
        reservedRoom_ += count;
    }
    void releaseRoom(std::size_t count) { reservedRoom_ -= count; }

    // Inserts addresses whose room was held; never grows the table. The slot
    // of each address a few places ahead is fetched early, so the cache
    // misses of a large table overlap instead of coming one after another.
    void insertHeld(const void* const* addresses, std::size_t count) {
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) __builtin_prefetch(&slots_[home(addresses[i + kAhead])], 1);
            place(addresses[i]);
        }
        reservedRoom_ -= count;
    }

    void erase(const void* address) {
        if (slots_.empty()) return;
        std::size_t at = home(address);
        while (slots_[at] != address) {
            if (slots_[at] == nullptr) return;
            at = next(at);
        }
        // Backward-shift deletion: later entries of the same probe run move
        // up into the gap, so no lookup ever stops short of them.
        std::size_t gap = at;
        for (std::size_t scan = next(gap); slots_[scan] != nullptr; scan = next(scan)) {
            const std::size_t wanted = home(slots_[scan]);
            // The entry may fill the gap unless its home lies in (gap, scan].
            const bool homeBetween =
                gap <= scan ? (gap < wanted && wanted <= scan) : (gap < wanted || wanted <= scan);
            if (!homeBetween) {
                slots_[gap] = slots_[scan];
                gap = scan;
            }
        }
        slots_[gap] = nullptr;
        --count_;
    }

    std::size_t size() const { return count_; }

private:
    void place(const void* address) {
        std::size_t at = home(address);
        while (slots_[at] != nullptr) {
            if (slots_[at] == address) return;
            at = next(at);
        }
        slots_[at] = address;
        ++count_;
    }

    static constexpr std::size_t kInitialSlots = 1024;

    std::size_t home(const void* address) const {
        // Fibonacci hashing of the address; its top bits pick the slot.
        const std::uint64_t h =
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)) *
            0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> shift_);
    }
    std::size_t next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

    void rehash(std::size_t capacity) {
        std::vector<const void*> old(capacity, nullptr);
        old.swap(slots_);
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
        count_ = 0;
        for (const void* address : old) {
            if (address == nullptr) continue;
            std::size_t at = home(address);
            while (slots_[at] != nullptr) at = next(at);
            slots_[at] = address;
            ++count_;
        }
    }

    std::vector<const void*> slots_;
    std::size_t count_ = 0;
    std::size_t reservedRoom_ = 0;
    unsigned shift_ = 64;
};

// The nodes of one arena block: a bit for each place of the block a node can
// start at.
struct NodeSpan {
    static constexpr std::size_t kPlaceBytes = alignof(YoxiObjectNode);
    static constexpr std::size_t kWords = kLiveNodeSpanBytes / kPlaceBytes / 64;

    explicit NodeSpan(const void* first) : start(reinterpret_cast<std::uintptr_t>(first)) {}

    // The bit of `address` (which lies in the block), or false when no node
    // can start there.
    bool bitOf(const void* address, std::size_t& word, std::uint64_t& mask) const {
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address) - start;
        if (offset % kPlaceBytes != 0) return false;
        const std::size_t place = offset / kPlaceBytes;
        word = place / 64;
        mask = std::uint64_t{1} << (place % 64);
        return true;
    }
    bool isLive(const void* address) const {
        std::size_t word = 0;
        std::uint64_t mask = 0;
        return bitOf(address, word, mask) && (live[word] & mask) != 0;
    }

    const std::uintptr_t start;
    std::uint64_t live[kWords] = {};
};

// The arena blocks, found by the 64 KB granule of memory their first byte is
// in (open addressing, linear probing, at most half full). Blocks are one
// granule long and do not overlap, so no two start in the same granule, and
// the block holding an address starts in that address's granule or in the one
// before it.
class SpanTable {
public:
    static constexpr unsigned kGranuleBits = 16;
    static_assert(std::size_t{1} << kGranuleBits == kLiveNodeSpanBytes, "a block is a granule");

    // The block holding `address`, or null.
    NodeSpan* find(const void* address) const {
        if (count_ == 0) return nullptr;
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        const std::uintptr_t granule = at >> kGranuleBits;
        for (const std::uintptr_t candidate : {granule, granule - 1}) {
            NodeSpan* span = lookup(candidate);
            if (span != nullptr && span->start <= at && at - span->start < kLiveNodeSpanBytes) {
                return span;
            }
        }
        return nullptr;
    }

    // May throw std::bad_alloc when the table grows (nothing changes then).
    void add(NodeSpan* span) {
        if ((count_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 64 : slots_.size() * 2);
        const std::uintptr_t granule = span->start >> kGranuleBits;
        std::size_t at = home(granule);
        while (slots_[at].span != nullptr) at = next(at);
        slots_[at] = Slot{granule, span};
        ++count_;
    }

    // Takes the block starting at `start` out; returns it, or null.
    NodeSpan* remove(const void* start) {
        const std::uintptr_t granule = reinterpret_cast<std::uintptr_t>(start) >> kGranuleBits;
        if (count_ == 0) return nullptr;
        std::size_t at = home(granule);
        while (slots_[at].span != nullptr && slots_[at].granule != granule) at = next(at);
        NodeSpan* removed = slots_[at].span;
        if (removed == nullptr) return nullptr;
        // Backward-shift deletion, as in AddressSet::erase.
        std::size_t gap = at;
        for (std::size_t scan = next(gap); slots_[scan].span != nullptr; scan = next(scan)) {
            const std::size_t wanted = home(slots_[scan].granule);
            const bool homeBetween =
                gap <= scan ? (gap < wanted && wanted <= scan) : (gap < wanted || wanted <= scan);
            if (!homeBetween) {
                slots_[gap] = slots_[scan];
                gap = scan;
            }
        }
        slots_[gap] = Slot{};
        --count_;
        return removed;
    }

private:
    struct Slot {
        std::uintptr_t granule = 0;
        NodeSpan* span = nullptr;  // null: the slot is free
    };

    NodeSpan* lookup(std::uintptr_t granule) const {
        for (std::size_t at = home(granule);; at = next(at)) {
            if (slots_[at].span == nullptr) return nullptr;
            if (slots_[at].granule == granule) return slots_[at].span;
        }
    }
    std::size_t home(std::uintptr_t granule) const {
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(granule) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::size_t next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
        for (const Slot& slot : old) {
            if (slot.span == nullptr) continue;
            std::size_t at = home(slot.granule);
            while (slots_[at].span != nullptr) at = next(at);
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    unsigned shift_ = 64;
};

struct LiveNodeTable {
    std::mutex mutex;
    AddressSet addresses;  // nodes outside arena blocks
    SpanTable spans;
    std::size_t spanNodes = 0;  // live nodes kept by bit

    bool contains(const void* address) const {
        if (const NodeSpan* span = spans.find(address)) return span->isLive(address);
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

LiveNodeBatch::~LiveNodeBatch() {
    registerListed();
    giveBackRoom();
}

void LiveNodeBatch::reserve(std::size_t count) {
    registerListed();
    giveBackRoom();
    if (capacity_ < count) {
        nodes_.reset(new const void*[count]);
        capacity_ = count;
    }
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.addresses.holdRoom(count);
    room_ = count;
}

void LiveNodeBatch::registerListed() noexcept {
    if (listed_ == 0) return;
    LiveNodeTable& table = liveNodeTable();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        // Nodes of arena blocks set their bit; the others, moved to the
        // front of the list, take the room held for them in the address table.
        // Nodes listed one after another are mostly of the same block.
        std::size_t others = 0;
        NodeSpan* span = nullptr;
        for (std::size_t i = 0; i < listed_; ++i) {
            const void* address = nodes_[i];
            const auto at = reinterpret_cast<std::uintptr_t>(address);
            if (span == nullptr || at - span->start >= kLiveNodeSpanBytes) {
                span = table.spans.find(address);
            }
            std::size_t word = 0;
            std::uint64_t mask = 0;
            if (span == nullptr || !span->bitOf(address, word, mask)) {
                nodes_[others++] = address;
            } else if ((span->live[word] & mask) == 0) {
                span->live[word] |= mask;
                ++table.spanNodes;
            }
        }
        table.addresses.insertHeld(nodes_.get(), others);
        table.addresses.releaseRoom(listed_ - others);
    }
    room_ -= listed_;
    listed_ = 0;
}

void LiveNodeBatch::giveBackRoom() noexcept {
    if (room_ == 0) return;
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.addresses.releaseRoom(room_);
    room_ = 0;
}

void unregisterLiveNode(const YoxiObjectNode* node) {
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (NodeSpan* span = table.spans.find(node)) {
        std::size_t word = 0;
        std::uint64_t mask = 0;
        if (span->bitOf(node, word, mask) && (span->live[word] & mask) != 0) {
            span->live[word] &= ~mask;
            --table.spanNodes;
        }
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
