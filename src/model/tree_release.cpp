#include "tree_release.h"

#include <unordered_map>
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

}  // namespace

void releaseTree(NodeRef root) {
    if (!root) return;

    // 1. Every node the tree reaches, with the number of shared references to
    //    it that come from inside the tree (and `root` itself for the root).
    std::unordered_map<YoxiObjectNode*, long> insideRefs;
    std::vector<YoxiObjectNode*> nodes{root.get()};
    insideRefs.emplace(root.get(), 1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        forEachOwned(*nodes[i], [&](YoxiObjectNode* owned) {
            auto [it, isNew] = insideRefs.emplace(owned, 0);
            ++it->second;
            if (isNew) nodes.push_back(owned);
        });
    }

    // 2. Nodes held from outside as well, and all they reach, stay.
    std::unordered_map<YoxiObjectNode*, bool> stays;
    std::vector<YoxiObjectNode*> pending;
    for (YoxiObjectNode* node : nodes) {
        if (node->weak_from_this().use_count() > insideRefs[node]) pending.push_back(node);
    }
    while (!pending.empty()) {
        YoxiObjectNode* node = pending.back();
        pending.pop_back();
        if (!stays.emplace(node, true).second) continue;
        forEachOwned(*node, [&](YoxiObjectNode* owned) {
            if (stays.find(owned) == stays.end()) pending.push_back(owned);
        });
    }

    // 3. The others hold only each other: take their references out (which
    //    keeps them alive until the end) and let them go without recursion.
    std::vector<NodeRef> released;
    for (YoxiObjectNode* node : nodes) {
        if (stays.find(node) == stays.end()) node->detachOwnedNodes(released);
    }
    root.reset();
    releaseNodesIteratively(released);
}

}  // namespace shim
