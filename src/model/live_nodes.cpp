#include "live_nodes.h"

#include <cstdint>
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

struct LiveNodeTable {
    std::mutex mutex;
    AddressSet addresses;
};

// Never destroyed: nodes may still be released during process teardown (for
// example by a static that holds one), and their destructors unregister here.
LiveNodeTable& liveNodeTable() {
    static LiveNodeTable* table = new LiveNodeTable();
    return *table;
}

}  // namespace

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
        table.addresses.insertHeld(nodes_.get(), listed_);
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
    table.addresses.erase(node);
}

bool isLiveNodeAddress(const void* address) {
    if (address == nullptr) return false;
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.addresses.contains(address);
}

std::size_t liveNodeCount() {
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.addresses.size();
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
        if (table.addresses.contains(address)) {
            auto* listed = static_cast<YoxiObjectNode*>(const_cast<void*>(address));
            node = listed->weak_from_this().lock();
        }
    }
    // The lock is released before `node` can drop what may be the last
    // reference (whose destructor would take the lock again).
    return node;
}

}  // namespace shim
