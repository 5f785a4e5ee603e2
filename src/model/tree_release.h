// Freeing a player's whole tree when the player goes, ownership cycles
// included.
#pragma once

#include <cstddef>

#include "object_node.h"

namespace shim {

// Drops `root`, the last reference the tree's owner holds, and frees every
// node that only the tree itself holds. Nodes hold each other by shared
// reference, so a node the game stored into a property or array slot of its
// own subtree (an "owner" property pointing back up, say) makes a cycle that
// would otherwise keep the nodes alive for the rest of the process.
//
// A node that something outside the tree still holds (another player's tree,
// a call on the stack that the game destroyed the player from inside) survives,
// with everything it reaches, and is kept on the list of held trees: once its
// outside holder lets go, releaseHeldTrees (or the next releaseTree) frees it,
// cycles included. Works without recursion and in time linear in the size of
// the tree and of the trees still held.
void releaseTree(NodeRef root);

// Frees what is left of released trees once nothing outside holds it any
// longer. Cheap when nothing changed: it looks at the held nodes' reference
// counts and walks the trees only when one of them went down.
void releaseHeldTrees();

// How many nodes are kept on the list of held trees (not what they reach).
std::size_t heldTreeCount();

// Marks a stretch of library code that holds nodes of a player's tree by
// reference while the game may destroy the player from inside a callback.
// A tree released meanwhile keeps what the stretch holds; when the stretch
// ends (and its references with it: declare the scope first), the rest goes.
class TreeUseScope {
public:
    TreeUseScope() = default;
    TreeUseScope(const TreeUseScope&) = delete;
    TreeUseScope& operator=(const TreeUseScope&) = delete;
    ~TreeUseScope() { releaseHeldTrees(); }
};

}  // namespace shim
