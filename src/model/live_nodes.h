// The process-wide table of live node addresses.
//
// The game holds objects of a movie by plain address (value refs, temp refs,
// the `ref` field of path records) and may keep such an address after the
// object has left the tree and been destroyed. Before the library turns an
// address back into a node it asks this table, so a stale address resolves to
// nothing instead of touching freed memory.
//
// Nodes register when makeObjectNode makes them and unregister first thing in
// their destructor. Players may live on different threads, so the table has a
// mutex of its own; it is held only for the set operation itself (and the
// weak-to-shared step of liveNodeFromAddress), never while anything else runs.
//
// Nodes made in a node arena's blocks (a loaded bundle's nodes) are kept as
// one bit each in a record of their block instead of one entry each in the
// table of addresses: registering and unregistering them touches memory near
// the node instead of a random place of a table as large as the process's
// node count.
#pragma once

#include <cstddef>
#include <memory>

namespace shim {

struct YoxiObjectNode;

// The size of an arena block whose nodes are kept by bit.
constexpr std::size_t kLiveNodeSpanBytes = 64 * 1024;

// Makes the table keep the nodes of the block of kLiveNodeSpanBytes that
// starts at `start` by bit. Must be called before any node of the block is
// registered; may throw std::bad_alloc (nothing changes then).
void addLiveNodeSpan(const void* start);
// Forgets the block, once none of its nodes is live (just before its memory
// is freed). Never throws.
void removeLiveNodeSpan(const void* start) noexcept;

void registerLiveNode(const YoxiObjectNode* node);
void unregisterLiveNode(const YoxiObjectNode* node);

// Registering many nodes in one step (a loaded bundle's nodes): one lock, and
// the table's memory touched in an order that overlaps its cache misses.
//
// A batch first reserves room for the nodes it will hold, so registering them
// later cannot fail for want of memory; the nodes it lists must stay alive
// until it registers them (a node released before that would leave its freed
// address in the table). Until then the listed nodes are not live: a loader
// uses a batch only for nodes nobody else can reach yet.
class LiveNodeBatch {
public:
    LiveNodeBatch() = default;
    LiveNodeBatch(const LiveNodeBatch&) = delete;
    LiveNodeBatch& operator=(const LiveNodeBatch&) = delete;
    // Registers the nodes still listed and gives back the rest of the room.
    ~LiveNodeBatch();

    // Whether add() needs a reserve() first.
    bool full() const { return listed_ == room_; }
    // Registers what is listed, then reserves room for `count` more nodes.
    // May throw std::bad_alloc (nothing is lost: what was listed is
    // registered first).
    void reserve(std::size_t count);
    // Lists a node; there must be room (full() is false). Never throws.
    void add(const YoxiObjectNode* node) { nodes_[listed_++] = node; }
    // Registers the listed nodes now; the room left stays reserved.
    void registerListed() noexcept;

private:
    void giveBackRoom() noexcept;

    std::unique_ptr<const void*[]> nodes_;
    std::size_t capacity_ = 0;  // of nodes_
    std::size_t listed_ = 0;
    std::size_t room_ = 0;  // held in the table for this batch, listed nodes included
};

// Whether the address is that of a node that exists now.
bool isLiveNodeAddress(const void* address);

// A shared reference to the node at that address, or empty when no live node
// is there. A node whose destruction has begun also gives empty (its weak self
// reference has expired).
std::shared_ptr<YoxiObjectNode> liveNodeFromAddress(const void* address);

// Number of nodes alive in the process (tests and measurements).
std::size_t liveNodeCount();

}  // namespace shim
