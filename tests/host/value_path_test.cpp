// Value paths resolved over a player's tree, the per-player path records,
// value refs (including stale ones) and the path editing entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fast_name_table.h"
#include "live_nodes.h"
#include "live_players.h"
#include "player.h"
#include "value_conversions.h"
#include "value_path.h"
#include "yoxi_shim.h"

namespace {

using shim::NodeRef;
using shim::NodeValue;
using shim::ValueKind;

// Interning gives equal texts the same handle, so the tests below can compare names as pointers.
FastName fast(const std::u16string& text) { return shim::FastNameTable::instance().intern(text); }

// The 0xAB fill makes a field that a constructor forgets to set show up as a wrong value instead
// of passing as a lucky zero.
YoxiValuePath blankPath() {
    YoxiValuePath p;
    std::memset(&p, 0xAB, sizeof p);  // game memory is not zeroed for us
    return p;
}

// A player of its own with helpers to build path records in "game memory".
struct PlayerTree {
    PlayerTree() : player(shim::createPlayer(nullptr, 0, "paths")) {}
    ~PlayerTree() {
        // Unlisting succeeds for a player that is still listed, and destruction follows only then,
        // so a player already taken off the list is not destroyed a second time here.
        if (shim::unlistPlayer(player)) shim::destroyPlayer(player);
    }
    // A copy would hold the same player pointer, and both destructors would then work on it.
    PlayerTree(const PlayerTree&) = delete;
    PlayerTree& operator=(const PlayerTree&) = delete;

    // The reference points into the player, so it is good only until the player is destroyed.
    const NodeRef& root() const { return player->root; }
    YoxiValuePath* rootPath() { return YoxiPlayerRootPath(player); }
    // Returns the record by value, but the record keeps the parent's address and not a copy. The
    // parent must therefore outlive the step and stay where it is in memory.
    YoxiValuePath nameStep(const YoxiValuePath* parent, const char16_t* name) {
        YoxiValuePath p = blankPath();
        YoxiValuePathMakeNameRefFast(&p, parent, fast(name));
        return p;
    }
    // The index is stored unchecked: -1 gives a valid record that later resolves to nothing. The
    // parent is held by address, as in nameStep.
    YoxiValuePath slotStep(const YoxiValuePath* parent, int32_t index) {
        YoxiValuePath p = blankPath();
        YoxiValuePathMakeArrayRef(&p, parent, index);
        return p;
    }

    YoxiPlayer* player;
};

// GoogleTest builds a new fixture object for each test, so each one starts with its own player and
// an empty root.
class PathFixture : public ::testing::Test, public PlayerTree {};

TEST_F(PathFixture, ConstructorsFillTheRecordsAsTheGameReadsThem) {
    YoxiValuePath* r = rootPath();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(YoxiPlayerRootPath(player), r);  // same record every time
    EXPECT_EQ(r->player, player);
    EXPECT_EQ(r->kind, YOXI_PATH_ROOT);
    EXPECT_EQ(r->arrayIndex, 0);
    EXPECT_EQ(r->parentPath, nullptr);

    YoxiValuePath named = blankPath();
    // The return value 1 means the record was filled. This variant takes UTF-8 text and interns
    // it, which is why the name below equals the handle of the UTF-16 text.
    ASSERT_EQ(YoxiValuePathMakeNameRef(&named, r, "menu"), 1);
    EXPECT_EQ(named.player, player);
    EXPECT_EQ(named.parentPath, r);
    EXPECT_EQ(named.name, fast(u"menu"));
    EXPECT_EQ(named.ref, nullptr);
    // A name step marks its unused index with -1, whereas the root record above carries 0. Code
    // that reads arrayIndex has to look at kind first.
    EXPECT_EQ(named.arrayIndex, -1);
    EXPECT_EQ(named.kind, YOXI_PATH_NAME);

    YoxiValuePath slot = slotStep(&named, 7);
    EXPECT_EQ(slot.player, player);
    EXPECT_EQ(slot.parentPath, &named);
    EXPECT_EQ(slot.name, nullptr);
    EXPECT_EQ(slot.arrayIndex, 7);
    EXPECT_EQ(slot.kind, YOXI_PATH_ARRAY_INDEX);

    YoxiValuePath fromRef = blankPath();
    YoxiValueRef ref = YoxiValueRefCreateEmptyObject(player);
    // This constructor takes no parent and sets it to null, so a from-ref step below another path
    // needs a YoxiValuePathSetParent call afterwards.
    YoxiValuePathFromRef(&fromRef, player, ref);
    EXPECT_EQ(fromRef.player, player);
    EXPECT_EQ(fromRef.parentPath, nullptr);
    EXPECT_EQ(fromRef.name, nullptr);
    EXPECT_EQ(fromRef.ref, ref);
    EXPECT_EQ(fromRef.arrayIndex, -1);
    EXPECT_EQ(fromRef.kind, YOXI_PATH_FROM_REF);

    // The editors change only what they name (and the kind).
    YoxiValuePathSetArrayIndex(&named, 4);
    EXPECT_EQ(named.kind, YOXI_PATH_ARRAY_INDEX);
    // The old name stays in the record although kind now says array index. Kind alone decides
    // which field counts, so switching back and forth loses neither value.
    EXPECT_EQ(named.name, fast(u"menu"));
    YoxiValuePathSetName(&named, fast(u"other"));
    EXPECT_EQ(named.kind, YOXI_PATH_NAME);
    EXPECT_EQ(named.arrayIndex, 4);
    YoxiValuePathSetParent(&named, nullptr);
    EXPECT_EQ(named.parentPath, nullptr);
    EXPECT_EQ(named.player, player);
}

TEST_F(PathFixture, NullArgumentsLeaveRecordsUntouched) {
    YoxiValuePath p = blankPath();
    // The copy is compared byte for byte below, which catches a constructor that writes some
    // fields before it notices the null argument.
    const YoxiValuePath before = p;
    EXPECT_EQ(YoxiValuePathMakeNameRef(nullptr, rootPath(), "a"), 0);
    EXPECT_EQ(YoxiValuePathMakeNameRef(&p, nullptr, "a"), 0);
    EXPECT_EQ(YoxiValuePathMakeNameRef(&p, rootPath(), nullptr), 0);
    YoxiValuePathMakeNameRefFast(&p, nullptr, fast(u"a"));
    YoxiValuePathMakeArrayRef(&p, nullptr, 1);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
    // These calls have no result to compare; the test is that they return without touching memory
    // through the null record.
    YoxiValuePathMakeNameRefFast(nullptr, rootPath(), fast(u"a"));
    YoxiValuePathMakeArrayRef(nullptr, rootPath(), 1);
    YoxiValuePathFromRef(nullptr, player, nullptr);
    YoxiValuePathSetParent(nullptr, rootPath());
    YoxiValuePathSetArrayIndex(nullptr, 1);
    YoxiValuePathSetName(nullptr, fast(u"a"));
    EXPECT_EQ(YoxiPlayerRootPath(nullptr), nullptr);
    EXPECT_EQ(YoxiPlayerCallbackResultPath(nullptr), nullptr);
    // Even with create set, a null path gives nothing and not the root. A null parent inside a
    // record is different and can mean the root.
    EXPECT_EQ(shim::resolveValuePath(nullptr, true), nullptr);
}

TEST_F(PathFixture, NameStepsCreateMissingChildrenOnlyWhenAsked) {
    YoxiValuePath a = nameStep(rootPath(), u"A");
    YoxiValuePath b = nameStep(&a, u"B");

    EXPECT_EQ(shim::resolveValuePath(&b, false), nullptr);
    EXPECT_TRUE(root()->children.empty()) << "a read created nodes";

    // Taking a ref from a path creates what is missing, so this one call makes both A and B.
    YoxiValueRef ref = YoxiValueRefFromPath(&b);
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(root()->children.size(), 1u);
    const NodeRef& nodeA = root()->children[0];
    EXPECT_EQ(nodeA->name, u"A");
    EXPECT_EQ(nodeA->parent.lock(), root());
    ASSERT_EQ(nodeA->children.size(), 1u);
    // A ref corresponds to the node's address, so comparing refs compares node identity and not
    // content.
    EXPECT_EQ(shim::refOf(nodeA->children[0].get()), ref);
    EXPECT_EQ(nodeA->children[0]->name, u"B");
    EXPECT_TRUE(nodeA->properties.empty()) << "children do not go into properties";

    EXPECT_EQ(YoxiValueRefFromPath(&b), ref);  // found, not made again
    EXPECT_EQ(shim::refOf(shim::resolveValuePath(&b, false).get()), ref);
    EXPECT_EQ(root()->children.size(), 1u);
}

// Name steps over a long child list (searched through its name index with the
// fast name's stored hash): each name finds the first child of that name,
// reads and writes alike, and a write never adds a child that is there.
TEST_F(PathFixture, NameStepsAmongManySiblingsFindTheFirstOfTheirName) {
    std::vector<std::u16string> names;
    // The suffixes run from 'A' to 'h', one UTF-16 unit each, so the 40 names differ until the
    // next lines change three of them.
    for (int i = 0; i < 40; ++i) names.push_back(u"item" + std::u16string(1, char16_t(u'A' + i)));
    names[30] = names[5];                    // a duplicate: position 5 wins
    // The explicit length 3 keeps the text after the zero unit; without it the string would end at
    // "z" and equal names[13].
    names[12] = std::u16string(u"z\0y", 3);  // a zero unit inside the name
    names[13] = u"z";                        // ... not the same name as this
    for (const std::u16string& name : names) {
        NodeRef child = shim::makeObjectNode();
        child->name = name;
        root()->appendChild(child);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names 5 and 30 are both "itemF", so looking up either one must give the child at
        // position 5.
        const std::size_t first = i == 30 ? 5 : i;
        SCOPED_TRACE(i);
        YoxiValuePath step = blankPath();
        // Built by hand because nameStep takes a zero-terminated pointer: it would cut names[12]
        // down to "z" and find child 13 instead.
        YoxiValuePathMakeNameRefFast(&step, rootPath(), fast(names[i]));
        EXPECT_EQ(shim::resolveValuePath(&step, false), root()->children[first]);
        EXPECT_EQ(shim::resolveValuePath(&step, true), root()->children[first]);
    }
    EXPECT_EQ(root()->children.size(), names.size());
    YoxiValuePath missing = nameStep(rootPath(), u"itemZZ");
    EXPECT_EQ(shim::resolveValuePath(&missing, false), nullptr);
    // The new child goes to the end of the list, and the read that follows must find it. A name
    // index that is not kept up to date after an append would fail there.
    const NodeRef made = shim::resolveValuePath(&missing, true);
    ASSERT_EQ(root()->children.size(), names.size() + 1);
    EXPECT_EQ(made, root()->children.back());
    EXPECT_EQ(shim::resolveValuePath(&missing, false), made);
}

// One row per way a path can resolve, on a fresh player each time.
struct ResolveCase {
    const char* what;
    // Builds the records (kept in `store`) and returns the leaf.
    std::function<const YoxiValuePath*(PlayerTree&, std::vector<YoxiValuePath>& store)> build;
    // Passed on as the create flag. Rows that expect nothing mostly set it to true, to show that
    // even a creating lookup gives up on such a path.
    bool create;
    // The node the path must resolve to (empty for "nothing").
    std::function<NodeRef(PlayerTree&)> expected;
};

TEST(PathResolution, TableOfCases) {
    auto nothing = [](PlayerTree&) { return NodeRef(); };
    auto theRoot = [](PlayerTree& f) { return f.root(); };
    const ResolveCase cases[] = {
        {"root path",
         [](PlayerTree& f, auto&) { return static_cast<const YoxiValuePath*>(f.rootPath()); },
         false, theRoot},
        {"name step whose parent was set to 0 is the root",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.push_back(t.nameStep(t.rootPath(), u"A"));
             // With no parent the name is not looked up at all: the step resolves to the root
             // itself and not to a child "A".
             YoxiValuePathSetParent(&s.back(), nullptr);
             return &s.back();
         },
         false, theRoot},
        {"name step with name 0",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.push_back(t.nameStep(t.rootPath(), u"A"));
             s.back().name = nullptr;
             return &s.back();
         },
         true, nothing},
        {"name found as an object property",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             NodeRef held = shim::makeObjectNode();
             // The object is stored as a property value and not in the child list, so the name
             // step has to search both places.
             t.root()->setProperty(u"held", NodeValue::fromObject(held));
             s.push_back(t.nameStep(t.rootPath(), u"held"));
             return &s.back();
         },
         false, [](PlayerTree& f) { return f.root()->properties.at(u"held").object; }},
        {"negative slot even with create",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             // A negative index cannot be reached by growing the array, so create makes no
             // difference here.
             s.push_back(t.slotStep(t.rootPath(), -1));
             return &s.back();
         },
         true, nothing},
        {"slot holding an object",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             t.root()->resizeElements(2);
             t.root()->elements[1] = NodeValue::fromObject(shim::makeObjectNode());
             s.push_back(t.slotStep(t.rootPath(), 1));
             return &s.back();
         },
         false, [](PlayerTree& f) { return f.root()->elements[1].object; }},
        {"slot holding a number, read",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             t.root()->resizeElements(1);
             // A slot holding something other than an object has no node to return. A read must
             // leave the 5 alone; a creating lookup would replace it, as a later test shows.
             t.root()->elements[0] = NodeValue::fromNumber(5);
             s.push_back(t.slotStep(t.rootPath(), 0));
             return &s.back();
         },
         false, nothing},
        {"from-ref step below a resolving parent",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             YoxiValueRef ref = YoxiValueRefCreateEmptyObject(t.player);
             s.reserve(4);
             s.push_back(blankPath());
             YoxiValuePathFromRef(&s.back(), t.player, ref);
             YoxiValuePathSetParent(&s.back(), t.rootPath());
             // With its parent resolving, the step yields the referenced node. That node is the
             // root's first child because creating an empty object appends it to the root's child
             // list.
             return &s.back();
         },
         false, [](PlayerTree& f) { return f.root()->children[0]; }},
        {"from-ref step below a parent that resolves to nothing",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             YoxiValueRef ref = YoxiValueRefCreateEmptyObject(t.player);
             // The second record stores the address of s[0], so the vector must not reallocate
             // between the pushes. Room for four records keeps that address valid.
             s.reserve(4);
             s.push_back(t.nameStep(t.rootPath(), u"missing"));
             s.push_back(blankPath());
             YoxiValuePathFromRef(&s.back(), t.player, ref);
             // The ref itself is live, yet the path gives nothing: a parent that fails to resolve
             // ends the lookup before the ref is used.
             YoxiValuePathSetParent(&s.back(), &s[0]);
             return &s.back();
         },
         false, nothing},
        {"from-ref with ref 0 and no parent is the root",
         [](PlayerTree& f, auto& s) {
             s.push_back(blankPath());
             // A null ref without a parent falls back to the root. The next row adds a parent to
             // the same record and gets nothing, so the fallback depends on the missing parent.
             YoxiValuePathFromRef(&s.back(), f.player, nullptr);
             return &s.back();
         },
         false, theRoot},
        {"from-ref with ref 0 below a parent",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.push_back(blankPath());
             YoxiValuePathFromRef(&s.back(), t.player, nullptr);
             YoxiValuePathSetParent(&s.back(), t.rootPath());
             return &s.back();
         },
         true, nothing},
        {"root kind ignores its parent",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.reserve(4);
             s.push_back(t.nameStep(t.rootPath(), u"missing"));
             s.push_back(s[0]);
             s.back().kind = YOXI_PATH_ROOT;
             // The parent here resolves to nothing, so the root can be the answer only if a root
             // record skips its parent altogether.
             s.back().parentPath = &s[0];
             return &s.back();
         },
         false, theRoot},
        {"unknown kind below a parent",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.push_back(t.nameStep(t.rootPath(), u"A"));
             // An unrecognised kind gives nothing while a parent is set, even with create. Without
             // a parent, as in the next row, it resolves to the root like the other kinds.
             s.back().kind = 7;
             return &s.back();
         },
         true, nothing},
        {"unknown kind without a parent is the root",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.push_back(t.nameStep(t.rootPath(), u"A"));
             s.back().kind = 7;
             s.back().parentPath = nullptr;
             return &s.back();
         },
         false, theRoot},
        {"player handle that is not a live player",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.push_back(*t.rootPath());
             // The address of the vector is not null but belongs to no player. The handle must be
             // checked against the live players before anything is read through it.
             s.back().player = reinterpret_cast<YoxiPlayer*>(&s);
             return &s.back();
         },
         true, nothing},
        {"a record that is its own parent",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.push_back(t.nameStep(t.rootPath(), u"A"));
             // Following parentPath from here never reaches a null parent, so a walk without a
             // bound would not end.
             YoxiValuePathSetParent(&s.back(), &s.back());
             return &s.back();
         },
         true, nothing},
        {"two records parented to each other",
         [](PlayerTree& f, auto& s) {
             auto& t = f;
             s.reserve(2);
             s.push_back(t.nameStep(t.rootPath(), u"A"));
             s.push_back(t.slotStep(&s[0], 0));
             // The loop runs over two records: slot 0, then "A", then slot 0 again. Comparing a
             // record only with its own parent would miss it.
             YoxiValuePathSetParent(&s[0], &s[1]);
             return &s[1];
         },
         true, nothing},
    };
    for (const auto& c : cases) {
        // A new player for each row keeps nodes made by one row from changing what the next one
        // finds.
        PlayerTree tree;
        std::vector<YoxiValuePath> store;
        store.reserve(4);
        const YoxiValuePath* leaf = c.build(tree, store);
        // Must come after build, which makes the nodes that some rows expect, and before the
        // lookup, so that a creating lookup cannot change the expected node.
        const NodeRef expected = c.expected(tree);
        EXPECT_EQ(shim::resolveValuePath(leaf, c.create), expected) << c.what;
    }
}

TEST_F(PathFixture, ArraySlotsGrowAndTurnIntoObjectsWithCreate) {
    YoxiValuePath slot3 = slotStep(rootPath(), 3);
    EXPECT_EQ(shim::resolveValuePath(&slot3, false), nullptr);
    EXPECT_TRUE(root()->elements.empty());
    EXPECT_FALSE(root()->isArray);

    // Index 3 needs four slots, so the root becomes an array of size 4. Slots 0 to 2 stay
    // undefined and only the slot asked for gets an object.
    const NodeRef made = shim::resolveValuePath(&slot3, true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(root()->isArray);
    ASSERT_EQ(root()->elements.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(root()->elements[i].kind, ValueKind::Undefined);
    EXPECT_EQ(root()->elements[3].kind, ValueKind::Object);
    EXPECT_EQ(root()->elements[3].object, made);
    // The slot object links back to its parent although it has no name and is not in the child
    // list. Code that walks children alone will not meet it.
    EXPECT_EQ(made->parent.lock(), root());
    EXPECT_TRUE(made->name.empty());
    EXPECT_TRUE(root()->children.empty()) << "slot objects are not children";
    EXPECT_EQ(shim::resolveValuePath(&slot3, true), made);

    // A non-object slot inside the array is replaced by a new object.
    root()->elements[0] = NodeValue::fromNumber(5);
    YoxiValuePath slot0 = slotStep(rootPath(), 0);
    // Creating over an existing slot drops the number 5 and keeps the array's size. With create
    // set, a lookup can therefore destroy data that is not an object.
    const NodeRef replaced = shim::resolveValuePath(&slot0, true);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(root()->elements[0].kind, ValueKind::Object);
    EXPECT_EQ(root()->elements[0].object, replaced);
    EXPECT_EQ(root()->elements.size(), 4u);
}

TEST_F(PathFixture, ChainsEndAtTheDepthLimit) {
    // A legitimate deep chain resolves (and creates) up to the limit; one
    // record more resolves to nothing instead of walking on.
    std::vector<YoxiValuePath> chain(shim::kMaxPathDepth + 1);
    const YoxiValuePath* parent = rootPath();
    // The vector has its full size before the loop starts, so the parent pointers taken here stay
    // valid.
    for (auto& record : chain) {
        YoxiValuePathMakeNameRefFast(&record, parent, fast(u"n"));
        parent = &record;
    }
    // This record has kMaxPathDepth name steps up to the root path, itself included, and still
    // resolves. The next element is one step deeper and must fail for both reads and writes.
    EXPECT_NE(shim::resolveValuePath(&chain[shim::kMaxPathDepth - 1], true), nullptr);
    EXPECT_EQ(shim::resolveValuePath(&chain[shim::kMaxPathDepth], true), nullptr);
    EXPECT_EQ(shim::resolveValuePath(&chain[shim::kMaxPathDepth], false), nullptr);
}

TEST_F(PathFixture, TargetPrefersTheFastNameAndResolvesThePathFirst) {
    YoxiValuePath m = nameStep(rootPath(), u"M");
    // M does not exist yet and create is off, so there is no node; the names given are then
    // ignored.
    auto t = shim::resolveTarget(&m, fast(u"fast"), "utf8", false);
    EXPECT_EQ(t.node, nullptr);
    EXPECT_FALSE(t.hasName) << "no name without a node";

    t = shim::resolveTarget(&m, nullptr, nullptr, true);
    ASSERT_NE(t.node, nullptr) << "the path's nodes are made even without a sub-name";
    EXPECT_FALSE(t.hasName);

    // Both names are given and the fast one is used. M exists by now because the previous call
    // created it, so the lookup works with create off.
    t = shim::resolveTarget(&m, fast(u"fast"), "utf8", false);
    EXPECT_TRUE(t.hasName);
    EXPECT_EQ(t.propertyName, u"fast");
    // The three bytes are the UTF-8 form of U+20AC, so the sub-name must be decoded into one
    // UTF-16 unit and not copied byte by byte.
    t = shim::resolveTarget(&m, nullptr, "\xE2\x82\xAC", false);
    EXPECT_TRUE(t.hasName);
    EXPECT_EQ(t.propertyName, u"\u20AC");
}

TEST_F(PathFixture, CreatedRefsLiveInTheRootChildList) {
    // A negative length counts as zero and gives an empty array, not a failure.
    YoxiValueRef array = YoxiValueRefCreateArray(player, -4);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(root()->children.size(), 1u);
    const NodeRef& node = root()->children[0];
    EXPECT_EQ(shim::refOf(node.get()), array);
    EXPECT_TRUE(node->isArray);
    EXPECT_TRUE(node->elements.empty());
    EXPECT_TRUE(node->name.empty());
    // The root's child list holds the node, but the node has no link back to the root. A child
    // made by a name step does have one.
    EXPECT_EQ(node->parent.lock(), nullptr);

    YoxiValueRef three = YoxiValueRefCreateArray(player, 3);
    ASSERT_EQ(root()->children.size(), 2u);
    EXPECT_EQ(root()->children[1]->elements.size(), 3u);
    EXPECT_NE(three, array);

    YoxiValueRef object = YoxiValueRefCreateEmptyObject(player);
    ASSERT_EQ(root()->children.size(), 3u);
    EXPECT_FALSE(root()->children[2]->isArray);
    EXPECT_EQ(shim::refOf(root()->children[2].get()), object);

    EXPECT_EQ(YoxiValueRefCheck(object), 1);
    EXPECT_EQ(YoxiValueRefCheck(nullptr), 0);
    // A temporary ref and a lasting one are the same value here, so the conversion returns its
    // input and accepts a null player.
    EXPECT_EQ(YoxiValueRefFromTempRef(nullptr, object), object);
    EXPECT_EQ(YoxiIsValueRefSameObjectAsTempRef(object, object), 1);
    EXPECT_EQ(YoxiIsValueRefSameObjectAsTempRef(object, array), 0);
}

TEST_F(PathFixture, RefsForANullOrDestroyedPlayerMakeNothing) {
    // Counted before the second player exists. The equal count at the end shows both that the
    // failed calls left no node behind and that destroying that player released its own nodes.
    const std::size_t before = shim::liveNodeCount();
    EXPECT_EQ(YoxiValueRefCreateArray(nullptr, 10), nullptr);
    EXPECT_EQ(YoxiValueRefCreateEmptyObject(nullptr), nullptr);
    YoxiPlayer* gone = shim::createPlayer(nullptr, 0, "gone");
    ASSERT_TRUE(shim::unlistPlayer(gone));
    shim::destroyPlayer(gone);
    // The pointer is stale by now, so it may be used only as a handle to look up, not
    // dereferenced.
    EXPECT_EQ(YoxiValueRefCreateArray(gone, 1), nullptr);
    EXPECT_EQ(YoxiValueRefCreateEmptyObject(gone), nullptr);
    EXPECT_EQ(YoxiPlayerRootPath(gone), nullptr);
    EXPECT_EQ(shim::liveNodeCount(), before);
}

TEST_F(PathFixture, AStaleRefResolvesToNothing) {
    YoxiValueRef ref = YoxiValueRefCreateEmptyObject(player);
    YoxiValuePath fromRef = blankPath();
    YoxiValuePathFromRef(&fromRef, player, ref);
    ASSERT_NE(shim::resolveValuePath(&fromRef, false), nullptr);

    root()->removeAllChildren();  // the node's only owner lets go
    EXPECT_FALSE(shim::isLiveNodeAddress(ref));
    EXPECT_EQ(shim::resolveValuePath(&fromRef, true), nullptr) << "not the root either";
    EXPECT_EQ(YoxiValueRefFromPath(&fromRef), nullptr);
    YoxiValuePath below = nameStep(&fromRef, u"child");
    // Taking a ref normally creates missing steps, but a stale ref above the step gives no node to
    // attach "child" to. The empty child list below confirms that nothing was added to the root
    // instead.
    EXPECT_EQ(YoxiValueRefFromPath(&below), nullptr);
    EXPECT_TRUE(root()->children.empty());
}

TEST_F(PathFixture, CallbackResultPathOutlivesTheGameOverwritingItsProperty) {
    YoxiValuePath* path = YoxiPlayerCallbackResultPath(player);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(YoxiPlayerCallbackResultPath(player), path);
    EXPECT_EQ(path->kind, YOXI_PATH_FROM_REF);
    // Unlike a record made by YoxiValuePathFromRef, which has index -1, this one carries 0.
    EXPECT_EQ(path->arrayIndex, 0);
    EXPECT_EQ(path->parentPath, nullptr);
    const NodeValue* entry = root()->findProperty(u"__callback_result__");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->kind, ValueKind::Object);
    EXPECT_EQ(shim::refOf(entry->object.get()), path->ref);
    EXPECT_EQ(entry->object->name, u"__callback_result__");
    // Taken before the overwrite, because entry points at the stored property value, which the
    // next call turns into a number.
    const NodeRef node = entry->object;

    root()->setProperty(u"__callback_result__", NodeValue::fromNumber(1));
    // The path goes by its ref and not by the property's name, so it still reaches the same node
    // after the property has become a number.
    EXPECT_EQ(shim::resolveValuePath(path, true), node);
    EXPECT_TRUE(shim::isLiveNodeAddress(path->ref));
}

TEST_F(PathFixture, RefComparedWithAPathOrItsProperty) {
    YoxiValuePath holder = nameStep(rootPath(), u"holder");
    YoxiValuePath missing = nameStep(rootPath(), u"missing");
    const YoxiValueRef holderRef = YoxiValueRefFromPath(&holder);
    const NodeRef holderNode = shim::nodeOfRef(holderRef);
    const YoxiValueRef object = YoxiValueRefCreateEmptyObject(player);
    // The object is now reachable in two ways, as a child of the root and as this property. The
    // comparison has to go by node identity and not by where the node hangs.
    holderNode->setProperty(u"obj", NodeValue::fromObject(shim::nodeOfRef(object)));
    holderNode->setProperty(u"num", NodeValue::fromNumber(3));
    // "kid" exists as a child and not as a property, which tests that a sub-name also finds
    // children.
    const YoxiValueRef child = shim::refOf(holderNode->findOrCreateChild(u"kid").get());

    struct Case {
        const char* what;
        YoxiValueRef ref;
        const YoxiValuePath* path;
        const char* subName;
        // The expected result is 1 for the same node and 0 otherwise. A null ref equals a path
        // that leads to nothing, but not a number or an absent property on a node that exists, as
        // the last two rows show.
        int32_t expected;
    };
    const Case cases[] = {
        {"0 and a path to nothing", nullptr, &missing, nullptr, 1},
        {"0 and a path to nothing, with a sub-name", nullptr, &missing, "obj", 1},
        {"the path's own node", holderRef, &holder, nullptr, 1},
        {"another node than the path's", object, &holder, nullptr, 0},
        {"object property", object, &holder, "obj", 1},
        {"object property, other ref", holderRef, &holder, "obj", 0},
        {"name that only a child bears", child, &holder, "kid", 1},
        {"number property", nullptr, &holder, "num", 0},
        {"absent property", nullptr, &holder, "none", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YoxiIsValueRefSameObjectAsValuePath(c.ref, c.path, nullptr, c.subName),
                  c.expected)
            << c.what;
    }
    // The ref matches the property "obj" but not the number "num", so 1 is possible only if the
    // UTF-8 name is ignored.
    EXPECT_EQ(YoxiIsValueRefSameObjectAsValuePath(object, &holder, fast(u"obj"), "num"), 1)
        << "the fast name wins";
}

TEST_F(PathFixture, DestroyedPlayersPathsResolveToNothing) {
    YoxiPlayer* other = shim::createPlayer(nullptr, 0, "other");
    YoxiValuePath* r = YoxiPlayerRootPath(other);
    YoxiValuePath copy = *r;  // the game's own copy of the record outlives the player
    // The step hangs from the local copy and not from the player's own record, so its parent
    // pointer stays valid after the player is gone.
    YoxiValuePath a = nameStep(&copy, u"A");
    ASSERT_NE(shim::resolveValuePath(&a, true), nullptr);
    ASSERT_TRUE(shim::unlistPlayer(other));
    shim::destroyPlayer(other);
    EXPECT_EQ(shim::resolveValuePath(&copy, true), nullptr);
    // Both lookups must fail at the player check, before they touch the destroyed tree.
    EXPECT_EQ(shim::resolveValuePath(&a, true), nullptr);
}

TEST(FastNames, EqualTextsShareOneHandle) {
    const uint16_t aZeroB[] = {u'a', 0, u'b'};
    const uint16_t ab[] = {u'a', u'b', 0};
    // The length is an upper bound for UTF-16 text: three units are allowed, but the zero after
    // 'a' ends the name earlier.
    FastName a = YoxiPlayerCreateFastName(nullptr, aZeroB, 3);
    EXPECT_EQ(shim::fastNameText(a), u"a") << "stops at the zero unit";
    EXPECT_EQ(YoxiPlayerCreateFastName(nullptr, aZeroB, -1), a);
    // The bound also cuts text that goes on: one unit of "ab" gives the same handle as "a". A
    // length of -1 reads up to the zero unit.
    EXPECT_EQ(YoxiPlayerCreateFastName(nullptr, ab, 1), a);
    EXPECT_EQ(YoxiPlayerCreateFastName(nullptr, ab, -1), fast(u"ab"));
    EXPECT_EQ(YoxiPlayerCreateFastNameUTF8(nullptr, "a", -1), a);
    EXPECT_EQ(YoxiPlayerCreateFastNameUTF8(nullptr, "abc", 1), a);

    // Null text gives the empty name and not a null handle, whatever the length says. Zero length
    // and empty UTF-8 text lead to that same handle.
    FastName empty = YoxiPlayerCreateFastName(nullptr, nullptr, 5);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(shim::fastNameText(empty), u"");
    EXPECT_EQ(YoxiPlayerCreateFastName(nullptr, ab, 0), empty);
    EXPECT_EQ(YoxiPlayerCreateFastNameUTF8(nullptr, nullptr, -1), empty);
    EXPECT_EQ(YoxiPlayerCreateFastNameUTF8(nullptr, "", -1), empty);

    // A UTF-8 length keeps zero bytes inside the text.
    FastName withZero = YoxiPlayerCreateFastNameUTF8(nullptr, "a\0b", 3);
    // UTF-8 differs from UTF-16 here: an explicit length of 3 keeps the zero and the 'b' after it,
    // so this name is not the handle for "a".
    EXPECT_EQ(shim::fastNameText(withZero), std::u16string(u"a\0b", 3));
    EXPECT_NE(withZero, a);
    EXPECT_EQ(shim::fastNameText(YoxiPlayerCreateFastNameUTF8(nullptr, "\xE2\x82\xAC", -1)),
              u"\u20AC");
}

}  // namespace
