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

// Registering many nodes of node arenas in one step (a loaded bundle's
// nodes): one lock, and each node's bit set in the record of its block.
//
// The nodes a batch lists must stay alive until it registers them (a node
// released before that would leave its bit set for freed memory); until then
// they are not live, so a loader uses a batch only for nodes nobody else can
// reach yet. Only nodes a NodeArena made can be listed: any other node would
// stay unregistered (value refs to it would resolve to nothing).
class LiveNodeBatch {
public:
    LiveNodeBatch() = default;
    LiveNodeBatch(const LiveNodeBatch&) = delete;
    LiveNodeBatch& operator=(const LiveNodeBatch&) = delete;
    // Registers the nodes still listed.
    ~LiveNodeBatch();

    // Whether add() needs a reserve() first.
    bool full() const { return listed_ == capacity_; }
    // Registers what is listed, then makes room to list `count` nodes. May
    // throw std::bad_alloc (nothing is lost: what was listed is registered
    // first).
    void reserve(std::size_t count);
    // Lists a node; there must be room (full() is false). Never throws.
    void add(const YoxiObjectNode* node) { nodes_[listed_++] = node; }
    // Registers the listed nodes now. Never fails: their blocks' records
    // exist from the blocks' making.
    void registerListed() noexcept;

private:
    std::unique_ptr<const void*[]> nodes_;
    std::size_t capacity_ = 0;  // of nodes_
    std::size_t listed_ = 0;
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
