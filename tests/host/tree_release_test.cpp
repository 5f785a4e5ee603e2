// Freeing a tree when its player goes: plain trees, trees whose nodes hold
// each other in cycles, and nodes something outside the tree still holds.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "live_nodes.h"
#include "live_players.h"
#include "object_node.h"
#include "player.h"
#include "tree_release.h"
#include "yoxi_shim.h"

namespace {

using shim::NodeRef;
using shim::NodeValue;

// root -> a -> b, and root -> list (an array with one object slot).
struct SmallTree {
    NodeRef root = shim::makeObjectNode();
    NodeRef a = root->findOrCreateChild(u"a");
    NodeRef b = a->findOrCreateChild(u"b");
    NodeRef list = root->findOrCreateChild(u"list");
    NodeRef item = shim::makeObjectNode();
    SmallTree() {
        list->isArray = true;
        list->resizeElements(1);
        list->elements[0] = NodeValue::fromObject(item);
    }
    // The test's own references go; the tree's owner releases it.
    void releaseAsOwner() {
        NodeRef held = std::move(root);
        a.reset();
        b.reset();
        list.reset();
        item.reset();
        shim::releaseTree(std::move(held));
    }
};

TEST(TreeRelease, EveryCycleShapeIsFreedWithTheTree) {
    struct Case {
        const char* shape;
        std::function<void(SmallTree&)> link;
    } cases[] = {
        {"no cycle", [](SmallTree&) {}},
        {"a property holds the root",
         [](SmallTree& t) { t.b->propertyEntry(u"owner") = NodeValue::fromObject(t.root); }},
        {"a node holds itself",
         [](SmallTree& t) { t.a->propertyEntry(u"self") = NodeValue::fromObject(t.a); }},
        {"an array slot holds its array",
         [](SmallTree& t) { t.list->elements[0] = NodeValue::fromObject(t.list); }},
        {"a slot object holds its array",
         [](SmallTree& t) { t.item->propertyEntry(u"list") = NodeValue::fromObject(t.list); }},
        {"two branches hold each other",
         [](SmallTree& t) {
             t.b->propertyEntry(u"other") = NodeValue::fromObject(t.item);
             t.item->propertyEntry(u"other") = NodeValue::fromObject(t.b);
         }},
        {"a child is also its grandchild's child", [](SmallTree& t) { t.b->appendChild(t.a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::size_t before = shim::liveNodeCount();
        std::weak_ptr<shim::YoxiObjectNode> root, b, item;
        {
            SmallTree tree;
            c.link(tree);
            root = tree.root;
            b = tree.b;
            item = tree.item;
            EXPECT_EQ(shim::liveNodeCount(), before + 5);
            tree.releaseAsOwner();
        }
        EXPECT_TRUE(root.expired());
        EXPECT_TRUE(b.expired());
        EXPECT_TRUE(item.expired());
        EXPECT_EQ(shim::liveNodeCount(), before);
    }
}

TEST(TreeRelease, NodesHeldFromOutsideSurviveWithWhatTheyReach) {
    const std::size_t before = shim::liveNodeCount();
    std::weak_ptr<shim::YoxiObjectNode> root, a, b;
    NodeRef elsewhere = shim::makeObjectNode();  // another player's tree, say
    {
        SmallTree tree;
        tree.b->propertyEntry(u"owner") = NodeValue::fromObject(tree.root);  // a cycle through a
        elsewhere->propertyEntry(u"kept") = NodeValue::fromObject(tree.a);
        root = tree.root;
        a = tree.a;
        b = tree.b;
        tree.releaseAsOwner();
    }
    // a is held from outside: a, b and (through b's property) the root stay.
    EXPECT_FALSE(a.expired());
    EXPECT_FALSE(b.expired());
    EXPECT_FALSE(root.expired());
    ASSERT_EQ(a.lock()->children.size(), 1u);
    EXPECT_EQ(a.lock()->children[0], b.lock());
    EXPECT_EQ(shim::heldTreeCount(), 1u);
    // The outside owner lets go: plain shared ownership cannot free the cycle
    // root -> a -> b -> root, the held trees' next release does.
    elsewhere.reset();
    shim::releaseHeldTrees();
    EXPECT_EQ(shim::heldTreeCount(), 0u);
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(a.expired());
    EXPECT_EQ(shim::liveNodeCount(), before);
}

TEST(TreeRelease, DestroyingAPlayerFreesATreeTheGameTiedInACycle) {
    const std::size_t before = shim::liveNodeCount();
    YoxiPlayer* player = shim::createPlayer(nullptr, 0, "cycle");
    ASSERT_NE(player, nullptr);
    // Through the game's entry points: root.child = {}, root.child.owner = root.
    YoxiValuePath* rootPath = YoxiPlayerRootPath(player);
    const YoxiValueRef child = YoxiValueRefCreateEmptyObject(player);
    ASSERT_EQ(YoxiValueSetValueRefRS(rootPath, nullptr, "child", child), 1);
    YoxiValuePath childPath;
    ASSERT_EQ(YoxiValuePathMakeNameRef(&childPath, rootPath, "child"), 1);
    const YoxiValueRef rootRef = YoxiValueRefFromPath(rootPath);
    ASSERT_EQ(YoxiValueSetValueRefRS(&childPath, nullptr, "owner", rootRef), 1);
    EXPECT_GT(shim::liveNodeCount(), before);

    ASSERT_TRUE(shim::unlistPlayer(player));
    shim::destroyPlayer(player);
    EXPECT_EQ(shim::liveNodeCount(), before);
    EXPECT_EQ(YoxiValueRefCheck(child), 1) << "a plain test for zero, as before";
}

void* buildCycleAndRelease(void* arg) {
    NodeRef root = shim::makeObjectNode();
    shim::YoxiObjectNode* at = root.get();
    for (int i = 0; i < 1000000; ++i) at = at->findOrCreateChild(u"n").get();
    at->propertyEntry(u"top") = NodeValue::fromObject(root);  // the deepest node holds the root
    shim::releaseTree(std::move(root));
    return arg;
}

TEST(TreeRelease, AMillionLevelsInACycleGoOnASmallStack) {
    const std::size_t before = shim::liveNodeCount();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, buildCycleAndRelease, nullptr), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(shim::liveNodeCount(), before);
}

}  // namespace
