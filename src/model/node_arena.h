// Room for many nodes in one heap block: a bundle load makes its nodes here
// instead of asking the heap once per node.
//
// Each node (with the control block of its shared ownership) takes a slot of
// a block of about 64 KB. A block is freed when the last node made in it and
// the last weak reference to such a node are gone, on whichever thread lets
// go. A node the game still holds after its tree was released keeps only its
// own block alive; nothing else about the node changes: it is made, owned,
// found and released exactly like a node of makeObjectNode(). A node's name
// can sit in the block too (NodeName): it lives as long as the node does.
#pragma once

#include <cstddef>
#include <string_view>

#include "object_node.h"

namespace shim {

class NodeArena {
public:
    NodeArena() = default;
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    // Gives up the room left in the current block; the nodes already made
    // are not touched.
    ~NodeArena();

    // A node at its defaults, weak self set, not yet in the live-node table:
    // the loader registers all its nodes in one step (LiveNodeBatch), which it
    // must do before any of them can reach the game. May throw std::bad_alloc.
    NodeRef make();
    // The same, named `name`: the name's units go into the node's block
    // beside it (a long name gets a heap copy of its own instead).
    NodeRef make(std::u16string_view name);

    // Blocks of all arenas not yet freed, in the whole process (tests and
    // measurements).
    static std::size_t blocksAlive();

    struct Block;

private:
    // A node in the current block, which is first replaced by a fresh one
    // unless it has room for the node and `extraBytes` more after it.
    NodeRef allocate(std::size_t extraBytes);
    void closeBlock() noexcept;

    Block* block_ = nullptr;
};

}  // namespace shim
