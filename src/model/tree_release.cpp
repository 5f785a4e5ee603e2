#include "tree_release.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace shim {

namespace {

// Calls `visit` with every node the node holds by shared reference: children,
// Object values of properties and of array slots.
template <class Visit>
void forEachOwned(const YoxiObjectNode& node, Visit visit) {
    for (const NodeRef& child : node.children)
        if (child) visit(child.get());
    for (const auto& entry : node.properties)
        if (entry.second.object) visit(entry.second.object.get());
    for (const NodeValue& slot : node.elements)
        if (slot.object) visit(slot.object.get());
}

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
    std::unordered_map<YoxiObjectNode*, long> insideRefs;
    std::vector<YoxiObjectNode*> nodes;
    for (const NodeRef& root : roots) {
        auto [it, isNew] = insideRefs.emplace(root.get(), 0);
        ++it->second;
        if (isNew) nodes.push_back(root.get());
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        forEachOwned(*nodes[i], [&](YoxiObjectNode* owned) {
            auto [it, isNew] = insideRefs.emplace(owned, 0);
            ++it->second;
            if (isNew) nodes.push_back(owned);
        });
    }

    // 2. Nodes held from outside as well, and all they reach, stay.
    std::vector<YoxiObjectNode*> heldOutside;
    for (YoxiObjectNode* node : nodes) {
        if (node->weak_from_this().use_count() > insideRefs[node]) heldOutside.push_back(node);
    }
    std::unordered_set<YoxiObjectNode*> stays;
    std::vector<YoxiObjectNode*> pending = heldOutside;
    while (!pending.empty()) {
        YoxiObjectNode* node = pending.back();
        pending.pop_back();
        if (!stays.insert(node).second) continue;
        forEachOwned(*node, [&](YoxiObjectNode* owned) {
            if (stays.find(owned) == stays.end()) pending.push_back(owned);
        });
    }

    // 3. The others hold only each other: take their references out (which
    //    keeps them alive until the caller drops `released`).
    for (YoxiObjectNode* node : nodes) {
        if (stays.find(node) == stays.end()) node->detachOwnedNodes(released);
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
