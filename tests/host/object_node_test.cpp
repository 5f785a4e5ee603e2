#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <string>
#include <vector>

#include "live_nodes.h"
#include "object_node.h"
#include "value_conversions.h"

namespace {

using shim::makeObjectNode;
using shim::NodeRef;
using shim::NodeValue;
using shim::ValueKind;

TEST(ObjectNode, NewNodeReportsTheDisplayDefaults) {
    NodeRef n = makeObjectNode();
    struct Case {
        const char16_t* name;
        double expected;
    };
    const Case numbers[] = {
        {u"x", 0},      {u"y", 0},     {u"rotation", 0},     {u"scaleX", 1},
        {u"scaleY", 1}, {u"alpha", 1}, {u"currentFrame", 1}, {u"totalFrames", 1}};
    for (const auto& c : numbers) {
        const NodeValue v = n->getProperty(c.name);
        EXPECT_EQ(v.kind, ValueKind::Number);
        EXPECT_EQ(v.number, c.expected);
    }
    const NodeValue visible = n->getProperty(u"visible");
    EXPECT_EQ(visible.kind, ValueKind::Boolean);
    EXPECT_TRUE(visible.boolean);
    EXPECT_EQ(n->getProperty(u"nothing").kind, ValueKind::Undefined);
    EXPECT_EQ(n->weak_from_this().lock(), n);  // the weak self reference is set
}

TEST(ObjectNode, SpecialPropertiesUpdateTheirFieldAndKeepTheWrittenValue) {
    NodeRef n = makeObjectNode();
    n->setProperty(u"currentFrame", NodeValue::fromNumber(2.9));
    EXPECT_EQ(n->currentFrame, 2);
    EXPECT_EQ(n->getProperty(u"currentFrame").number, 2.0);
    ASSERT_NE(n->findProperty(u"currentFrame"), nullptr);
    EXPECT_EQ(n->findProperty(u"currentFrame")->number, 2.9);

    n->setProperty(u"currentFrame", NodeValue::fromString(u"3"));
    EXPECT_EQ(n->currentFrame, 3);
    n->setProperty(u"currentFrame", NodeValue::fromNumber(std::nan("")));
    EXPECT_EQ(n->currentFrame, INT32_MIN);

    n->setProperty(u"totalFrames", NodeValue::fromNumber(5));
    EXPECT_EQ(n->totalFrames, 1);
    EXPECT_EQ(n->getProperty(u"totalFrames").number, 1.0);
    EXPECT_EQ(n->findProperty(u"totalFrames")->number, 5.0);

    n->setProperty(u"visible", NodeValue::fromBoolean(false));
    EXPECT_FALSE(n->visible);
    n->setProperty(u"visible", NodeValue::fromString(u"false"));
    EXPECT_TRUE(n->visible);  // a non-empty string
    n->visible = false;
    n->setProperty(u"visible", NodeValue::fromNumber(std::nan("")));
    EXPECT_TRUE(n->visible);

    n->setProperty(u"x", NodeValue::fromString(u"  12px"));
    n->setProperty(u"y", NodeValue::fromBoolean(true));
    n->setProperty(u"alpha", NodeValue::fromNumber(0.25));
    n->setProperty(u"scaleX", NodeValue::fromNumber(2));
    n->setProperty(u"scaleY", NodeValue::fromNumber(3));
    n->setProperty(u"rotation", NodeValue::fromNumber(45));
    EXPECT_EQ(n->x, 12.0);
    EXPECT_EQ(n->y, 1.0);
    EXPECT_EQ(n->alpha, 0.25);
    EXPECT_EQ(n->scaleX, 2.0);
    EXPECT_EQ(n->scaleY, 3.0);
    EXPECT_EQ(n->rotation, 45.0);
    EXPECT_EQ(n->findProperty(u"x")->kind, ValueKind::String);  // the raw value stays in the map
    // A map entry under a special name never shadows the field on read.
    n->propertyEntry(u"alpha") = NodeValue::fromNumber(0.9);
    EXPECT_EQ(n->getProperty(u"alpha").number, 0.25);
}

TEST(ObjectNode, ChildrenAndPropertiesShadowEachOtherAsTheRuntimeDid) {
    NodeRef root = makeObjectNode();
    NodeRef first = root->findOrCreateChild(u"Button");
    NodeRef second = makeObjectNode();
    second->name = u"Button";
    root->appendChild(second);
    EXPECT_EQ(root->findChild(u"Button"), first);  // the first appended wins
    EXPECT_EQ(first->parent.lock(), root);
    EXPECT_EQ(root->findOrCreateChild(u"Button"), first);
    EXPECT_EQ(root->children.size(), 2u);

    // A name only a child bears reads as an Object sharing the child...
    const NodeValue asChild = root->getProperty(u"Button");
    EXPECT_EQ(asChild.kind, ValueKind::Object);
    EXPECT_EQ(asChild.object, first);
    // ...until a property of that name shadows it for reads, not for findChild.
    root->setProperty(u"Button", NodeValue::fromNumber(1));
    EXPECT_EQ(root->getProperty(u"Button").kind, ValueKind::Number);
    EXPECT_EQ(root->findChild(u"Button"), first);

    // An Object property is found as a child; a Number property is not.
    NodeRef held = makeObjectNode();
    root->setProperty(u"held", NodeValue::fromObject(held));
    EXPECT_EQ(root->findChild(u"held"), held);
    root->setProperty(u"count", NodeValue::fromNumber(3));
    EXPECT_EQ(root->findChild(u"count"), nullptr);
    NodeRef made = root->findOrCreateChild(u"count");
    EXPECT_EQ(made->name, u"count");
    EXPECT_EQ(root->findProperty(u"count")->kind, ValueKind::Number);

    // The empty name finds the first child with an empty name.
    NodeRef unnamed = makeObjectNode();
    root->appendChild(unnamed);
    EXPECT_EQ(root->findChild(u""), unnamed);
    // Names compare as exact code units.
    EXPECT_EQ(root->findChild(u"button"), nullptr);
}

TEST(ObjectNode, ChildListAndElementEditsReleaseWhatTheyDrop) {
    NodeRef root = makeObjectNode();
    std::weak_ptr<shim::YoxiObjectNode> a = root->findOrCreateChild(u"A");
    std::weak_ptr<shim::YoxiObjectNode> b = root->findOrCreateChild(u"B");
    root->findOrCreateChild(u"C");
    root->removeChildAt(1);
    EXPECT_TRUE(b.expired());
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[1]->name, u"C");
    root->removeChildAt(9);  // out of range: nothing
    EXPECT_EQ(root->children.size(), 2u);
    root->removeAllChildren();
    EXPECT_TRUE(a.expired());

    root->resizeElements(3);
    ASSERT_EQ(root->elements.size(), 3u);
    EXPECT_EQ(root->elements[2].kind, ValueKind::Undefined);
    NodeRef slotNode = makeObjectNode();
    std::weak_ptr<shim::YoxiObjectNode> watch = slotNode;
    root->elements[2] = NodeValue::fromObject(std::move(slotNode));
    root->resizeElements(1);
    EXPECT_TRUE(watch.expired());

    // Overwriting the last reference releases the node; a shared one survives.
    NodeRef shared = makeObjectNode();
    root->setProperty(u"p", NodeValue::fromObject(shared));
    root->setProperty(u"p", NodeValue::fromNumber(0));
    EXPECT_EQ(shared.use_count(), 1);
}

// Lists long enough to be searched through the name index: after every
// edit, each name finds the first child of that name in child order, as a
// search one by one does. The edits mix duplicate names, appends through
// findOrCreateChild and appendChild, removals that shift later children, and
// clearing the list.
TEST(ObjectNode, ManyChildrenFindTheFirstOfEachNameAfterEveryEdit) {
    NodeRef root = makeObjectNode();
    std::vector<std::u16string> names;
    for (int i = 0; i < 60; ++i) names.push_back(u"n" + std::u16string(1, char16_t(u'0' + i)));
    auto firstInOrder = [&](const std::u16string& name) -> NodeRef {
        for (const auto& child : root->children) {
            if (child && child->name == name) return child;
        }
        return nullptr;
    };
    auto expectAllFound = [&](int step) {
        for (const auto& name : names) {
            ASSERT_EQ(root->findChild(name), firstInOrder(name)) << "step " << step;
        }
    };
    unsigned seed = 12345;
    auto random = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned op = random(10);
        if (op < 5) {
            NodeRef child = makeObjectNode();
            child->name =
                names[random(static_cast<unsigned>(names.size()))];  // duplicates are common
            root->appendChild(child);
        } else if (op < 7) {
            root->findOrCreateChild(names[random(static_cast<unsigned>(names.size()))]);
        } else if (op < 9 && !root->children.empty()) {
            root->removeChildAt(random(static_cast<unsigned>(root->children.size())));
        } else if (step % 700 == 0) {
            root->removeAllChildren();
        }
        expectAllFound(step);
    }
}

// Long lists whose names cluster in the index however the hashes fall: every
// name finds the first child of that name, names that no child has find
// nothing, before and after a removal re-indexes the list.
TEST(ObjectNode, LongChildListsFindEveryNameAndMissTheAbsentOnes) {
    auto nameOf = [](const char* stem, int i) {
        std::u16string name;
        for (const char c : stem + std::to_string(i)) name += static_cast<char16_t>(c);
        return name;
    };
    for (const int count : {16, 17, 1000, 5000}) {
        SCOPED_TRACE(count);
        NodeRef root = makeObjectNode();
        for (int i = 0; i < count; ++i) root->findOrCreateChild(nameOf("entry_", i));
        // Second children of a third of the names: never found by name.
        for (int i = 0; i < count; i += 3) {
            NodeRef twin = makeObjectNode();
            twin->name = nameOf("entry_", i);
            root->appendChild(twin);
        }
        for (int pass = 0; pass < 2; ++pass) {
            const int first = pass;  // after the removal, entry_0 is gone
            for (int i = first; i < count; ++i) {
                const NodeRef found = root->findChild(nameOf("entry_", i));
                ASSERT_NE(found, nullptr) << "pass " << pass << " entry_" << i;
                ASSERT_EQ(found, root->children[static_cast<std::size_t>(i - first)])
                    << "pass " << pass << " entry_" << i;
            }
            for (int i = count; i < count + 200; ++i) {
                ASSERT_EQ(root->findChild(nameOf("entry_", i)), nullptr) << "entry_" << i;
                ASSERT_EQ(root->findChild(nameOf("other_", i)), nullptr) << "other_" << i;
            }
            root->removeChildAt(0);
        }
        // entry_0's twin (appended after the first list) is now its first.
        const NodeRef twin = root->findChild(u"entry_0");
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin, root->children[static_cast<std::size_t>(count - 2)]);
    }
}

// The live-node table under churn: nodes made and released in a mixed order
// stay findable by address exactly while they live, with many addresses
// sharing probe runs of the table.
TEST(LiveNodes, AddressesAreListedExactlyWhileTheirNodesLive) {
    const std::size_t before = shim::liveNodeCount();
    std::vector<NodeRef> nodes;
    for (int i = 0; i < 20000; ++i) nodes.push_back(makeObjectNode());
    ASSERT_EQ(shim::liveNodeCount(), before + nodes.size());
    std::vector<const shim::YoxiObjectNode*> released;
    released.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (i % 3 == 0 || i % 7 == 2) {
            released.push_back(nodes[i].get());
            nodes[i].reset();
        }
    }
    // No node is made from here on, so no released address is reused.
    EXPECT_EQ(shim::liveNodeCount(), before + nodes.size() - released.size());
    for (const NodeRef& node : nodes) {
        if (!node) continue;
        ASSERT_TRUE(shim::isLiveNodeAddress(node.get()));
        ASSERT_EQ(shim::liveNodeFromAddress(node.get()), node);
    }
    for (const shim::YoxiObjectNode* gone : released) {
        ASSERT_FALSE(shim::isLiveNodeAddress(gone));
        ASSERT_EQ(shim::liveNodeFromAddress(gone), nullptr);
    }
    nodes.clear();
    EXPECT_EQ(shim::liveNodeCount(), before);
}

// Builds a chain of the given depth (or a fan of that many siblings) and
// releases it on a thread with a 256 KiB stack: a recursive release would
// overflow it long before a million levels.
void* buildAndRelease(void* arg) {
    const bool wide = *static_cast<bool*>(arg);
    NodeRef root = makeObjectNode();
    std::weak_ptr<shim::YoxiObjectNode> deepest;
    shim::YoxiObjectNode* at = root.get();
    for (int i = 0; i < 1000000; ++i) {
        NodeRef child = makeObjectNode();
        if (i % 3 == 0) {
            at->setProperty(u"p", NodeValue::fromObject(child));  // owned through a property
        } else if (i % 3 == 1) {
            at->resizeElements(1);
            at->elements[0] = NodeValue::fromObject(child);  // through an array slot
        } else {
            at->appendChild(child);
        }
        deepest = child;
        if (!wide) at = child.get();
    }
    root.reset();
    return deepest.expired() ? arg : nullptr;
}

TEST(ObjectNode, ReleasesAMillionLevelsOnASmallStack) {
    for (bool wide : {false, true}) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 256 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attr, buildAndRelease, &wide), 0);
        void* result = nullptr;
        pthread_join(thread, &result);
        pthread_attr_destroy(&attr);
        EXPECT_EQ(result, &wide) << (wide ? "wide" : "deep") << " tree was not released";
    }
}

}  // namespace
