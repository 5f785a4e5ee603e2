// Nodes made in shared heap blocks: a block lives exactly as long as
// something holds one of its nodes (strongly or weakly) or its arena can still
// hand out room in it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace shim
