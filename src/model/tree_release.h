// Freeing a player's whole tree when the player goes, ownership cycles
// included.
#pragma once

#include "object_node.h"

namespace shim {

// Drops `root`, the last reference the tree's owner holds, and frees every
// node that only the tree itself holds. Nodes hold each other by shared
// reference, so a node the game stored into a property or array slot of its
// own subtree (an "owner" property pointing back up, say) makes a cycle that
// would otherwise keep the nodes alive for the rest of the process.
//
// A node that something outside the tree still holds (another player's tree,
// a reference a caller on the stack keeps) survives, with everything it
// reaches. Works without recursion and in time linear in the tree's size.
void releaseTree(NodeRef root);

}  // namespace shim
