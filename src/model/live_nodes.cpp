#include "live_nodes.h"

#include <mutex>
#include <unordered_set>

#include "object_node.h"

namespace shim {

namespace {

struct LiveNodeTable {
    std::mutex mutex;
    std::unordered_set<const void*> addresses;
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

void unregisterLiveNode(const YoxiObjectNode* node) {
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.addresses.erase(node);
}

bool isLiveNodeAddress(const void* address) {
    if (address == nullptr) return false;
    LiveNodeTable& table = liveNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.addresses.count(address) != 0;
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
        if (table.addresses.count(address) != 0) {
            auto* listed = static_cast<YoxiObjectNode*>(const_cast<void*>(address));
            node = listed->weak_from_this().lock();
        }
    }
    // The lock is released before `node` can drop what may be the last
    // reference (whose destructor would take the lock again).
    return node;
}

}  // namespace shim
