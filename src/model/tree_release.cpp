#include "tree_release.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "address_table.h"

namespace shim {

namespace {

// Calls `visit` with every shared reference the node holds: children,
// Object values of properties and of array slots.
template <class Visit>
void forEachOwned(const YoxiObjectNode& node, Visit visit) {
    for (const NodeRef& child : node.children)
        if (child) visit(child);
    for (const auto& entry : node.properties)
        if (entry.second.object) visit(entry.second.object);
    for (const NodeValue& slot : node.elements)
        if (slot.object) visit(slot.object);
}

// A node the released references reach: the shared references to it in all
// (its use count when first reached) and those that come from inside.
struct Reached {
    YoxiObjectNode* node;
    long useCount;
    long insideRefs;
    bool stays;  // held from outside, or reached from such a node
};

// The position in the list of reached nodes of each node reached so far: a
// tree of any size is counted without a heap block per node.
class ReachedPositions {
public:
    // The node's position, or `fresh` (which is recorded) if it was not there.
    std::size_t findOrAdd(const YoxiObjectNode* node, std::size_t fresh) {
        table_.reserve(table_.size() + 1);
        bool added = false;
        Slot& slot = table_.place(keyOf(node), added);
        if (added) slot.position = fresh;
        return slot.position;
    }
    // The node's position, or kAbsent.
    std::size_t find(const YoxiObjectNode* node) const {
        const Slot* slot = table_.find(keyOf(node));
        return slot != nullptr ? slot->position : kAbsent;
    }
    static constexpr std::size_t kAbsent = ~std::size_t{0};

private:
    static std::uintptr_t keyOf(const YoxiObjectNode* node) {
        return reinterpret_cast<std::uintptr_t>(node);
    }
    struct Slot {
        std::uintptr_t key = 0;
        std::size_t position = 0;
    };
    AddressTable<Slot> table_;
};

// A node of a released tree that something outside still held, with the
// reference count it had when it was put here (this list's own included).
struct HeldNode {
    NodeRef node;
    long useCount = 0;
};

struct HeldTrees {
    std::mutex mutex;
    std::vector<HeldNode> nodes;
    // Whether `nodes` is non-empty, readable without the lock: the check at
    // the end of every dispatch, method call and draw is then one load when,
    // as nearly always, no released tree is held.
    std::atomic<bool> any{false};
};

HeldTrees& heldTrees() {
    static HeldTrees* trees = new HeldTrees();  // lives as long as any node may
    return *trees;
}

// Frees what the given references reach and only they (and the nodes they
// reach) hold; each reference in `roots` counts as held from inside. Returns
// the nodes held from outside: they stay, with everything they reach. The
// references taken out of the freed nodes go into `released`, which keeps the
// nodes alive until the caller drops it.
std::vector<YoxiObjectNode*> releaseFrom(const std::vector<NodeRef>& roots,
                                         std::vector<NodeRef>& released) {
    // 1. Every node the roots reach, with the number of shared references to
    //    it that come from inside (the roots themselves included).
    std::vector<Reached> reached;
    ReachedPositions positions;
    const auto reach = [&](const NodeRef& ref) {
        const std::size_t at = positions.findOrAdd(ref.get(), reached.size());
        if (at == reached.size()) reached.push_back(Reached{ref.get(), ref.use_count(), 0, false});
        ++reached[at].insideRefs;
    };
    for (const NodeRef& root : roots) reach(root);
    for (std::size_t i = 0; i < reached.size(); ++i) forEachOwned(*reached[i].node, reach);

    // 2. Nodes held from outside as well, and all they reach, stay.
    std::vector<YoxiObjectNode*> heldOutside;
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < reached.size(); ++i) {
        if (reached[i].useCount > reached[i].insideRefs) {
            heldOutside.push_back(reached[i].node);
            pending.push_back(i);
        }
    }
    while (!pending.empty()) {
        Reached& entry = reached[pending.back()];
        pending.pop_back();
        if (entry.stays) continue;
        entry.stays = true;
        forEachOwned(*entry.node, [&](const NodeRef& owned) {
            const std::size_t at = positions.find(owned.get());
            if (at != ReachedPositions::kAbsent && !reached[at].stays) pending.push_back(at);
        });
    }

    // 3. The others hold only each other: take their references out (which
    //    keeps them alive until the caller drops `released`).
    for (const Reached& entry : reached) {
        if (!entry.stays) entry.node->detachOwnedNodes(released);
    }
    return heldOutside;
}

// Runs releaseFrom over `roots` and the held list, frees what only they hold
// and makes the nodes still held from outside the new held list. Called with
// the list's lock held (freeing nodes takes no other lock than the live-node
// table's, and calls nothing that comes back here).
void releaseWithHeld(std::vector<NodeRef> roots) {
    std::vector<HeldNode>& held = heldTrees().nodes;
    for (HeldNode& h : held) roots.push_back(std::move(h.node));
    held.clear();
    std::vector<NodeRef> released;
    const std::vector<YoxiObjectNode*> heldOutside = releaseFrom(roots, released);
    for (YoxiObjectNode* node : heldOutside) held.push_back(HeldNode{node->shared_from_this(), 0});
    // The roots go last (they may be the only owners of nodes detached above).
    for (NodeRef& root : roots) released.push_back(std::move(root));
    roots.clear();
    releaseNodesIteratively(released);
    for (HeldNode& h : held) h.useCount = h.node.use_count();
    heldTrees().any.store(!held.empty(), std::memory_order_release);
}

}  // namespace

void releaseTree(NodeRef root) {
    if (!root) return;
    std::lock_guard<std::mutex> lock(heldTrees().mutex);
    std::vector<NodeRef> roots;
    roots.push_back(std::move(root));
    releaseWithHeld(std::move(roots));
}

void releaseHeldTrees() {
    HeldTrees& trees = heldTrees();
    if (!trees.any.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(trees.mutex);
    bool someLetGo = false;
    for (const HeldNode& h : trees.nodes) someLetGo = someLetGo || h.node.use_count() < h.useCount;
    if (someLetGo) releaseWithHeld({});
}

std::size_t heldTreeCount() {
    std::lock_guard<std::mutex> lock(heldTrees().mutex);
    return heldTrees().nodes.size();
}

}  // namespace shim
