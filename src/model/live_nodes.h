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
#pragma once

#include <cstddef>
#include <memory>

namespace shim {

struct YoxiObjectNode;

void registerLiveNode(const YoxiObjectNode* node);
// Registers many nodes under one lock (a loaded bundle's nodes).
void registerLiveNodes(const YoxiObjectNode* const* nodes, std::size_t count);
void unregisterLiveNode(const YoxiObjectNode* node);

// Whether the address is that of a node that exists now.
bool isLiveNodeAddress(const void* address);

// A shared reference to the node at that address, or empty when no live node
// is there. A node whose destruction has begun also gives empty (its weak self
// reference has expired).
std::shared_ptr<YoxiObjectNode> liveNodeFromAddress(const void* address);

// Number of nodes alive in the process (tests and measurements).
std::size_t liveNodeCount();

}  // namespace shim
