// Nodes made in shared heap blocks: a block lives exactly as long as
// something holds one of its nodes (strongly or weakly) or its arena can still
// hand out room in it.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "live_nodes.h"
#include "node_arena.h"
#include "object_node.h"

namespace shim {
namespace {

constexpr int kNodes = 1000;  // several blocks

TEST(NodeArena, BlocksLiveAsLongAsAnyOfTheirNodes) {
    struct Case {
        const char* what;
        int held;        // index of the node kept after the tree's release, or -1
        bool weakOnly;   // kept by a weak reference only
        bool arenaOpen;  // the arena still hands out room when the tree goes
        std::size_t blocksLeft;
    };
    const Case cases[] = {
        {"nothing kept", -1, false, false, 0},
        {"first node kept", 0, false, false, 1},
        {"last node kept", kNodes - 1, false, false, 1},
        {"a weak reference kept", kNodes / 2, true, false, 1},
        {"nothing kept, arena still open", -1, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = NodeArena::blocksAlive();
        NodeRef kept;
        std::weak_ptr<YoxiObjectNode> weak;
        auto arena = std::make_unique<NodeArena>();
        {
            NodeRef root = makeObjectNode();
            for (int i = 0; i < kNodes; ++i) {
                NodeRef node = arena->make();
                node->x = i;
                node->parent = root;
                if (i == c.held && c.weakOnly) weak = node;
                if (i == c.held && !c.weakOnly) kept = node;
                root->appendChild(std::move(node));
            }
            EXPECT_GT(NodeArena::blocksAlive(), before + 2);
        }
        if (!c.arenaOpen) arena.reset();
        EXPECT_EQ(NodeArena::blocksAlive(), before + c.blocksLeft);
        if (kept) {
            // The node survives whole, and its parent link says the tree is gone.
            EXPECT_EQ(kept->x, c.held);
            EXPECT_TRUE(kept->parent.expired());
            EXPECT_EQ(kept->shared_from_this(), kept);
        }
        if (c.weakOnly) {
            EXPECT_TRUE(weak.expired());
        }
        kept.reset();
        weak.reset();
        arena.reset();
        EXPECT_EQ(NodeArena::blocksAlive(), before);
    }
}

// A name the arena puts beside its node reads like any other name, lives as
// long as the node (also when the node outlives its tree), and renaming the
// node gives it a copy of its own without touching its neighbours' names.
TEST(NodeArena, NamesBesideTheirNodesLiveAndChangeLikeOwnedNames) {
    const std::u16string names[] = {
        u"",
        u"PlayButton",
        std::u16string(u"Caf\u00e9 \U0001F600"),
        std::u16string(256, u'a'),  // the longest kept in the block
        std::u16string(257, u'b'),  // a heap copy of its own
        std::u16string(u"nul\0inside", 10),
    };
    NodeRef kept;
    {
        NodeArena arena;
        NodeRef root = makeObjectNode();
        for (const std::u16string& name : names) {
            NodeRef node = arena.make(name);
            node->parent = root;
            root->appendChild(std::move(node));
        }
        ASSERT_EQ(root->children.size(), std::size(names));
        for (std::size_t i = 0; i < std::size(names); ++i) {
            EXPECT_EQ(root->children[i]->name, names[i]) << i;
            EXPECT_EQ(root->children[i]->name.size(), names[i].size()) << i;
        }
        // Found by name through the parent, the first of a name winning.
        EXPECT_EQ(root->findChild(u"PlayButton"), root->children[1]);

        root->children[1]->name = std::u16string(u"Renamed");
        EXPECT_EQ(root->children[1]->name, u"Renamed");
        EXPECT_EQ(root->children[2]->name, names[2]);
        // Set from its own text: the copy is made before the old text goes.
        root->children[3]->name = root->children[3]->name.view().substr(1);
        EXPECT_EQ(root->children[3]->name, std::u16string(255, u'a'));

        kept = root->children[2];
    }
    // The tree and the arena are gone; the kept node's block, and its name in
    // it, are not (AddressSanitizer reports a read of freed memory here).
    EXPECT_EQ(kept->name, names[2]);
    EXPECT_EQ(kept->name.str(), names[2]);
}

// The live-node table keeps an arena's nodes by a bit in a record of their
// block. A value ref to such a node resolves exactly while the node lives,
// whatever happens to its neighbours, and nothing else inside a block (the
// middle of a node, the block's own header) ever resolves. Enough nodes for
// the table of blocks to grow, released in an interleaved order so blocks
// leave it in no particular order.
TEST(NodeArena, NodesResolveByAddressExactlyWhileTheyLive) {
    constexpr int kMany = 20000;
    const std::size_t countBefore = liveNodeCount();
    const std::size_t blocksBefore = NodeArena::blocksAlive();
    NodeRef root = makeObjectNode();
    std::vector<const YoxiObjectNode*> addresses;
    {
        NodeArena arena;
        LiveNodeBatch batch;
        for (int i = 0; i < kMany; ++i) {
            if (batch.full()) batch.reserve(4096);
            NodeRef node = arena.make(u"n");
            EXPECT_FALSE(isLiveNodeAddress(node.get())) << "live before it is registered";
            node->x = i;
            node->parent = root;
            addresses.push_back(node.get());
            batch.add(node.get());
            root->appendChild(std::move(node));
        }
    }
    ASSERT_GT(NodeArena::blocksAlive(), blocksBefore + 64);
    EXPECT_EQ(liveNodeCount(), countBefore + 1 + kMany);

    for (int i = 0; i < kMany; ++i) {
        const NodeRef found = liveNodeFromAddress(addresses[i]);
        ASSERT_EQ(found.get(), addresses[i]) << i;
        EXPECT_EQ(found->x, i);
        // Inside the node, 8 bytes in (a place a node could start) and 4
        // bytes in (one it could not): neither is a node.
        const auto* inside = reinterpret_cast<const char*>(addresses[i]);
        EXPECT_FALSE(isLiveNodeAddress(inside + 8)) << i;
        EXPECT_FALSE(isLiveNodeAddress(inside + 4)) << i;
    }

    // Every third node released, then the rest from the back: the released
    // ones stop resolving at once, their neighbours in the same block do not.
    std::vector<NodeRef> kept;
    for (int i = 0; i < kMany; ++i) {
        if (i % 3 != 0) kept.push_back(root->children[static_cast<std::size_t>(i)]);
    }
    root.reset();
    for (int i = 0; i < kMany; ++i) {
        EXPECT_EQ(isLiveNodeAddress(addresses[i]), i % 3 != 0) << i;
    }
    EXPECT_EQ(liveNodeCount(), countBefore + kept.size());
    while (!kept.empty()) {
        const YoxiObjectNode* gone = kept.back().get();
        kept.pop_back();
        ASSERT_FALSE(isLiveNodeAddress(gone));
        ASSERT_EQ(liveNodeFromAddress(gone), nullptr);
        if (!kept.empty()) {
            ASSERT_EQ(liveNodeFromAddress(kept.front().get()), kept.front());
        }
    }
    EXPECT_EQ(liveNodeCount(), countBefore);
    EXPECT_EQ(NodeArena::blocksAlive(), blocksBefore);
}

}  // namespace
}  // namespace shim
