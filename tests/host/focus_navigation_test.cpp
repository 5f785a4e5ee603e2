// Focus, focusability, rectangles, the spatial search, explicit links, key
// dispatch and the focus entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "behaviour_fixture.h"
#include "focus.h"
#include "navigation.h"
#include "value_conversions.h"

namespace {

using behaviourtest::BehaviourTest;
using behaviourtest::countLines;
using behaviourtest::numberArg;
using behaviourtest::utf8Arg;
using shim::NodeRef;
using shim::NodeValue;

// Feeds the NaN rows in the tables below, where one value leads to three outcomes: a NaN id makes
// a node unfocusable, a NaN enabled flag leaves it focusable, and a NaN width or height gives way
// to the default size.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reduces a node list to its names in the same order, so that one comparison checks both
// membership and order.
std::vector<std::u16string> namesOf(const std::vector<NodeRef>& nodes) {
    std::vector<std::u16string> out;
    for (const auto& n : nodes) out.push_back(n->name.str());
    return out;
}

// Reads false both for a node without the property and for one whose property is not a Boolean. A
// test that must tell "lost the focus" from "never had it" has to ask hasProperty as well.
bool focusedFlag(const NodeRef& node) {
    const NodeValue* v = node->findProperty(u"__focused");
    return v != nullptr && v->kind == shim::ValueKind::Boolean && v->boolean;
}

// The third argument of setFocus picks the callback: false emits handleFocusChange with the node's
// id, true emits handleInitFocus with the id and 0. Frames follow the focus where a node has two:
// A goes to frame 2 when it gains the focus and back to 1 when it loses it.
TEST_F(BehaviourTest, SetFocusMarksBothNodesAndTellsTheGame) {
    NodeRef a = child(root, u"A", 0, 0, 4);
    NodeRef b = child(root, u"B", 0, 100, 6);
    a->totalFrames = 2;

    shim::setFocus(player, a, false);
    EXPECT_TRUE(focusedFlag(a));
    EXPECT_EQ(a->currentFrame, 2);
    shim::setFocus(player, b, true);
    EXPECT_FALSE(focusedFlag(a));
    EXPECT_TRUE(a->hasProperty(u"__focused"));  // false, not removed
    EXPECT_EQ(a->currentFrame, 1);
    EXPECT_TRUE(focusedFlag(b));
    EXPECT_EQ(b->currentFrame, 1);           // one frame: no frame change
    shim::setFocus(player, b, false);        // already focused: nothing
    shim::setFocus(player, nullptr, false);  // cleared: nothing emitted
    EXPECT_FALSE(focusedFlag(b));
    EXPECT_EQ(focus(), nullptr);

    // Four setFocus calls were made but two emits are expected, so the repeated focus on B and the
    // clearing must both have stayed silent.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].name, "handleFocusChange");
    EXPECT_EQ(recorder.calls[0].a0, 4.0);
    EXPECT_EQ(recorder.calls[1].name, "handleInitFocus");
    EXPECT_EQ(recorder.calls[1].a0, 6.0);
    EXPECT_EQ(recorder.calls[1].a1, 0.0);
    EXPECT_EQ(recorder.calls[1].count, 2);
}

// Each row states one combination of id, list item mark, enabled and visible. An id counts when it
// is a number from 0 up, and the list item mark replaces the need for one. An enabled property,
// once present, must hold a truthy value: the text "no" passes, while empty text, 0.0 and
// undefined do not.
TEST_F(BehaviourTest, WhatMakesANodeFocusable) {
    const struct Case {
        const char* what;
        NodeValue id;
        bool listItem;
        bool hasEnabled;
        NodeValue enabled;
        bool visible;
        bool focusable;
    } cases[] = {
        {"id 0", NodeValue::fromNumber(0), false, false, {}, true, true},
        {"id -1", NodeValue::fromNumber(-1), false, false, {}, true, false},
        {"id NaN", NodeValue::fromNumber(kNaN), false, false, {}, true, false},
        {"id as text", NodeValue::fromString(u"3"), false, false, {}, true, false},
        {"no id", NodeValue(), false, false, {}, true, false},
        {"list item without id", NodeValue(), true, false, {}, true, true},
        {"list item, id -1", NodeValue::fromNumber(-1), true, false, {}, true, true},
        {"list item disabled", NodeValue(), true, true, NodeValue::fromBoolean(false), true, false},
        {"enabled 0.0", NodeValue::fromNumber(2), false, true, NodeValue::fromNumber(0.0), true,
         false},
        {"enabled NaN", NodeValue::fromNumber(2), false, true, NodeValue::fromNumber(kNaN), true,
         true},
        {"enabled empty text", NodeValue::fromNumber(2), false, true, NodeValue::fromString(u""),
         true, false},
        {"enabled text", NodeValue::fromNumber(2), false, true, NodeValue::fromString(u"no"), true,
         true},
        {"enabled undefined", NodeValue::fromNumber(2), false, true, NodeValue(), true, false},
        {"hidden", NodeValue::fromNumber(2), false, false, {}, false, false},
    };
    for (const auto& c : cases) {
        // The node under test is the root of its own walk, so the collection has to consider the
        // starting node itself and gives either one entry or none.
        NodeRef node = shim::makeObjectNode();
        node->name = u"n";
        // An undefined id in the table means that the property is not created at all.
        if (c.id.kind != shim::ValueKind::Undefined) node->propertyEntry(u"id") = c.id;
        // The mark is stored with an undefined value, so its presence is what counts, not its
        // content.
        if (c.listItem) node->propertyEntry(u"__listItem") = NodeValue();
        // A separate flag is needed here because a present but undefined enabled property blocks
        // the focus, whereas a missing one does not.
        if (c.hasEnabled) node->propertyEntry(u"enabled") = c.enabled;
        node->visible = c.visible;
        EXPECT_EQ(shim::collectFocusables(node).size(), c.focusable ? 1u : 0u) << c.what;
    }
}

// Being unfocusable and being hidden act differently on a subtree. B has no id and is skipped, yet
// B1 below it is collected. A2 and C are hidden, so A2a and C1 are lost with them even though both
// are visible themselves.
TEST_F(BehaviourTest, CollectionIsPreOrderAndHiddenParentsHideTheirSubtrees) {
    NodeRef a = child(root, u"A", 0, 0, 1);
    child(a, u"A1", 0, 0, 2);
    NodeRef a2 = child(a, u"A2", 0, 0, 3);
    a2->visible = false;
    child(a2, u"A2a", 0, 0, 4);
    NodeRef b = child(root, u"B");  // not focusable itself, but visible
    child(b, u"B1", 0, 0, 5);
    NodeRef c = child(root, u"C", 0, 0, 6);
    c->visible = false;
    child(c, u"C1", 0, 0, 7);  // visible, under a hidden parent
    child(root, u"D", 0, 0, 8);
    EXPECT_EQ(namesOf(shim::collectFocusables(root)),
              (std::vector<std::u16string>{u"A", u"A1", u"B1", u"D"}));
}

// Unlike the focus collection, the lookup by id ignores visibility. Hidden lies one level deeper
// than Later but under the earlier sibling A, so a level-by-level search would return Later
// instead.
TEST_F(BehaviourTest, FindNodeByIdTakesTheFirstInPreOrder) {
    NodeRef a = child(root, u"A");
    NodeRef hidden = child(a, u"Hidden", 0, 0, 3);
    hidden->visible = false;
    child(root, u"Later", 0, 0, 3);
    NodeRef text = child(root, u"Text");
    text->propertyEntry(u"id") = NodeValue::fromString(u"9");
    child(root, u"Zero", 0, 0, 0);
    EXPECT_EQ(shim::findNodeById(root, 3), hidden);
    EXPECT_EQ(shim::findNodeById(root, 0)->name, u"Zero");
    EXPECT_EQ(shim::findNodeById(root, 9), nullptr);  // only numbers match
    EXPECT_EQ(shim::findNodeById(root, 12), nullptr);
    // The root now carries the very id that is asked for, so the null result comes from refusing
    // negative ids and not from a lack of candidates.
    root->propertyEntry(u"id") = NodeValue::fromNumber(-1);
    EXPECT_EQ(shim::findNodeById(root, -1), nullptr);  // negative ids find nothing
}

// A child's position is scaled by its ancestors, its size by its own scale as well. Button starts
// at 100 + 10 * 2 = 120 and 50 + 20 * 3 = 110. Its total scales are 2 * 0.5 = 1 and 3 * 0.5 = 1.5,
// so the default 200 x 40 becomes 200 x 60 and ends at (320, 170). With its own size of 80 x 30 it
// ends at (200, 155).
TEST_F(BehaviourTest, ScreenRectanglesAccumulatePositionsAndScales) {
    NodeRef panel = child(root, u"Panel", 100, 50);
    panel->scaleX = 2;
    panel->scaleY = 3;
    NodeRef button = child(panel, u"Button", 10, 20);
    button->scaleX = 0.5;
    button->scaleY = 0.5;
    NodeRef plain = child(root, u"Plain", 10, 20);

    // An undefined width or height stands for a node without that property. Zero, negative, text
    // and NaN sizes are expected to give the same rectangle as a missing one.
    struct Case {
        const char* what;
        NodeRef node;
        NodeValue width, height;
        shim::ScreenRect expected;
    };
    const Case cases[] = {
        {"defaults 200 x 40", plain, {}, {}, {10, 20, 210, 60}},
        {"scaled defaults", button, {}, {}, {120, 110, 320, 170}},
        {"own size",
         button,
         NodeValue::fromNumber(80),
         NodeValue::fromNumber(30),
         {120, 110, 200, 155}},
        {"zero and negative sizes",
         plain,
         NodeValue::fromNumber(0),
         NodeValue::fromNumber(-5),
         {10, 20, 210, 60}},
        {"sizes as text",
         plain,
         NodeValue::fromString(u"50"),
         NodeValue::fromString(u"50"),
         {10, 20, 210, 60}},
        {"NaN sizes",
         plain,
         NodeValue::fromNumber(kNaN),
         NodeValue::fromNumber(kNaN),
         {10, 20, 210, 60}},
    };
    for (const auto& c : cases) {
        // Rows share the same two nodes, so a size left over from an earlier row has to go before
        // the next one is set up.
        c.node->properties.erase(u"width");
        c.node->properties.erase(u"height");
        if (c.width.kind != shim::ValueKind::Undefined) c.node->propertyEntry(u"width") = c.width;
        if (c.height.kind != shim::ValueKind::Undefined)
            c.node->propertyEntry(u"height") = c.height;
        const shim::ScreenRect r = shim::nodeScreenRect(*c.node);
        EXPECT_EQ(r.x0, c.expected.x0) << c.what;
        EXPECT_EQ(r.y0, c.expected.y0) << c.what;
        EXPECT_EQ(r.x1, c.expected.x1) << c.what;
        EXPECT_EQ(r.y1, c.expected.y1) << c.what;
    }
}

TEST_F(BehaviourTest, ScreenRectanglesAreComputedInSinglePrecision) {
    // 16777217 is not a float: it becomes 16777216, and 16777216 + 1 rounds
    // back to 16777216, where double arithmetic would give 16777218.
    NodeRef parent = child(root, u"Parent", 1, 0);
    NodeRef node = child(parent, u"Node", 16777217.0, 0);
    const shim::ScreenRect r = shim::nodeScreenRect(*node);
    EXPECT_EQ(r.x0, 16777216.0f);
    // Guards the choice of numbers: 16777218 is itself a float, so adding in double and narrowing
    // at the end would give a different x0 and fail the check above.
    EXPECT_NE(static_cast<float>(16777217.0 + 1.0), 16777216.0f);  // the case tells them apart
}

// A node to put under the root, with its position in root coordinates.
struct Placed {
    const char16_t* name;
    double x, y;
};
// One search from a focus at the origin. The order of the others matters, because equal distances
// are settled by list order.
struct SearchCase {
    const char* what;
    int key;
    std::vector<Placed> others;  // in tree order; the focus is at (0, 0)
    const char16_t* expected;    // null: no move
};

TEST_F(BehaviourTest, SpatialSearchPicksTheNearestNodeInTheDirection) {
    // Every node is 200 x 40, so centres are the positions moved by (100, 20).
    const SearchCase cases[] = {
        {"down: nearest", shim::kKeyDown, {{u"Far", 0, 100}, {u"Near", 0, 60}}, u"Near"},
        {"down: the cross distance counts three times",
         shim::kKeyDown,
         {{u"Aside", 90, 50}, {u"Below", 0, 150}},
         u"Below"},
        {"down: a tie goes to the earlier node",
         shim::kKeyDown,
         {{u"Left", -30, 100}, {u"Right", 30, 100}},
         u"Left"},
        {"down: a tie goes to the earlier node, other order",
         shim::kKeyDown,
         {{u"Right", 30, 100}, {u"Left", -30, 100}},
         u"Right"},
        {"up: within one unit vertically is not above",
         shim::kKeyUp,
         {{u"Level", 300, 0.5}, {u"JustOne", -300, -1}},
         nullptr},
        {"up: just over one unit",
         shim::kKeyUp,
         {{u"Level", 300, 0}, {u"Above", 500, -1.5}},
         u"Above"},
        {"left", shim::kKeyLeft, {{u"Straight", -100, 0}, {u"Diagonal", -50, 30}}, u"Straight"},
        {"right: nothing to the right",
         shim::kKeyRight,
         {{u"Behind", -100, 0}, {u"Edge", 1, 0}},
         nullptr},
        {"right", shim::kKeyRight, {{u"Behind", -100, 0}, {u"Ahead", 400, -300}}, u"Ahead"},
        {"not an arrow key", shim::kKeyEnter, {{u"Below", 0, 100}}, nullptr},
    };
    for (const auto& c : cases) {
        root->removeAllChildren();
        // The list is built by hand with the focus at its front, so the search is tested apart
        // from the collection. The focus is itself an entry of the list and must not be returned
        // as its own neighbour.
        std::vector<NodeRef> list{child(root, u"Focus", 0, 0, 0)};
        for (const auto& p : c.others) list.push_back(child(root, p.name, p.x, p.y, 1));
        const NodeRef found = shim::nearestInDirection(list, list.front(), c.key);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr) << c.what;
        } else {
            // Has to stop the test on null, since the next line reads through the pointer.
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_EQ(found->name, c.expected) << c.what;
        }
    }
}

// Below, 100 units under Start, is the nearest node downwards in each round, while the link
// targets lie farther off. Landing on Below therefore proves the fallback to the search, and
// landing on Linked or Enabled proves that the link was followed.
TEST_F(BehaviourTest, ExplicitLinksNameDirectChildrenOfTheRoot) {
    const struct {
        const char* what;
        NodeValue link;
        const char16_t* expected;
    } cases[] = {
        {"a root child", NodeValue::fromString(u"Linked"), u"Linked"},
        {"a missing name falls back to the search", NodeValue::fromString(u"Nobody"), u"Below"},
        {"a grandchild falls back to the search", NodeValue::fromString(u"Inner"), u"Below"},
        {"an empty name falls back", NodeValue::fromString(u""), u"Below"},
        {"a number falls back", NodeValue::fromNumber(3), u"Below"},
        {"the focus itself: no move, handled", NodeValue::fromString(u"Start"), u"Start"},
        // A link to a node that does not show or is disabled would take the
        // focus off the screen: the spatial search runs instead.
        {"a hidden node falls back", NodeValue::fromString(u"Hidden"), u"Below"},
        {"a node hidden by its parent falls back", NodeValue::fromString(u"InHidden"), u"Below"},
        {"a disabled node falls back", NodeValue::fromString(u"Disabled"), u"Below"},
        {"enabled 0 falls back", NodeValue::fromString(u"ZeroEnabled"), u"Below"},
        {"an enabled node is taken", NodeValue::fromString(u"Enabled"), u"Enabled"},
    };
    for (const auto& c : cases) {
        root->removeAllChildren();
        // Removing the children does not remove the root's properties, and the InHidden property
        // of the previous round would otherwise survive.
        root->properties.clear();
        NodeRef start = child(root, u"Start", 0, 0, 1);
        child(root, u"Below", 0, 100, 2);
        NodeRef box = child(root, u"Box", 2000, 2000);
        child(box, u"Inner", 0, 200, 3);
        child(root, u"Linked", 900, 900, 4);
        child(root, u"Hidden", 0, 500, 5)->visible = false;
        child(root, u"Disabled", 0, 600, 6)->propertyEntry(u"enabled") =
            NodeValue::fromBoolean(false);
        child(root, u"ZeroEnabled", 0, 700, 7)->propertyEntry(u"enabled") =
            NodeValue::fromNumber(0);
        child(root, u"Enabled", 0, 800, 8)->propertyEntry(u"enabled") =
            NodeValue::fromBoolean(true);
        // A root property holding an object that lives under a hidden node.
        NodeRef shut = child(root, u"Shut", 0, 900);
        shut->visible = false;
        NodeRef inHidden = child(shut, u"InHiddenNode", 0, 0, 9);
        // The property is called InHidden but the node InHiddenNode, so the link text can match
        // the property and not a node name. The node is visible itself; its parent Shut is what
        // hides it.
        root->propertyEntry(u"InHidden") = NodeValue::fromObject(inHidden);
        start->propertyEntry(u"navDown") = c.link;
        shim::setFocus(player, start, false);
        // Giving Start the focus has already emitted a call, which must not be counted below.
        recorder.calls.clear();
        EXPECT_EQ(key(shim::kKeyDown), 1) << c.what;
        ASSERT_NE(focus(), nullptr);
        EXPECT_EQ(focus()->name, c.expected) << c.what;
        // A real move emits one focus change. The link from Start to itself still reports the key
        // as handled but emits nothing.
        EXPECT_EQ(recorder.calls.size(), focus() == start ? 0u : 1u) << c.what;
    }
}

// Button is focusable and nothing has the focus yet, so an event wrongly treated as a key press
// would show up as a first focus and an emitted call.
TEST_F(BehaviourTest, OnlyKeyDownEventsDoAnything) {
    child(root, u"Button", 0, 0, 5);
    InputEventRecord events[10];
    YoxiMakeEventNone(&events[0]);
    YoxiMakeEventResize(&events[1], 800, 600);
    YoxiMakeEventMouseButton(&events[2], 3, 1, 2);
    YoxiMakeEventActivate(&events[3], 9);
    YoxiMakeEventMouseLeave(&events[4]);
    YoxiMakeEventMouseMove(&events[5], 10, 20);
    YoxiMakeEventMouseWheel(&events[6], 120);
    YoxiMakeEventChar(&events[7], 'a');
    YoxiMakeEventFocusLost(&events[8]);
    YoxiMakeEventFocusGained(&events[9], 1);
    for (const auto& e : events) {
        EventResultRecord result;
        // The record is filled with a non-zero pattern first, so the zeros below must have been
        // written by the dispatch.
        std::memset(&result, 0xAB, sizeof result);
        EXPECT_EQ(YoxiPlayerDispatchEventRS(player, &e, &result), 0) << e.type;
        EXPECT_EQ(result.second, 0);
        EXPECT_EQ(result.reserved[0], 0);
        EXPECT_EQ(result.reserved[1], 0);
    }
    EXPECT_EQ(focus(), nullptr);
    EXPECT_TRUE(recorder.calls.empty());

    // The result copies the event's second word; a null event gives 0.
    InputEventRecord keyA;
    YoxiMakeEventKey(&keyA, YOXI_EVENT_KEY_DOWN, 65, 0);
    // Set by hand to a recognisable value, because the constructor leaves this word at 0. It must
    // reach the result even when the player is null.
    keyA.second = 77;
    EventResultRecord result;
    EXPECT_EQ(YoxiPlayerDispatchEventRS(nullptr, &keyA, &result), 0);
    EXPECT_EQ(result.second, 77);
    EXPECT_EQ(YoxiPlayerDispatchEventRS(player, nullptr, &result), 0);
    EXPECT_EQ(result.second, 0);
    // A null result pointer is accepted. Key 65 returns 0 although it gives Button the first
    // focus, so the return value does not tell whether the focus changed.
    EXPECT_EQ(YoxiPlayerDispatchEventRS(player, &keyA, nullptr),
              0);  // any other key: first focus only
    // One emit in total: the dispatches with a null player or a null event left the game alone.
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"handleFocusChange"});
}

// One record is reused throughout, so leftovers from an earlier event would show. Types are
// compared with plain numbers in places, which pins their values and not just the agreement
// between constants.
TEST_F(BehaviourTest, EventConstructorsFillTheirFields) {
    InputEventRecord e;
    std::memset(&e, 0x5A, sizeof e);
    YoxiMakeEventKey(&e, 10, 40, 3);
    EXPECT_EQ(e.type, 10);
    EXPECT_EQ(e.second, 0);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.code, 40);
    EXPECT_EQ(e.location, 3);
    // The wheel delta is cut to its low 16 bits and read as signed: 0x18000 keeps 0x8000, which is
    // -32768, and 0x1FFFF keeps 0xFFFF, which is -1.
    const struct {
        int32_t delta, code;
    } wheels[] = {{120, 120}, {-120, -120}, {0x18000, -32768}, {0x1FFFF, -1}, {0x7FFF, 32767}};
    for (const auto& w : wheels) {
        YoxiMakeEventMouseWheel(&e, w.delta);
        EXPECT_EQ(e.type, YOXI_EVENT_MOUSE_WHEEL);
        EXPECT_EQ(e.code, w.code) << w.delta;
    }
    YoxiMakeEventMouseMove(&e, -4, 9);
    EXPECT_EQ(e.type, 7);
    EXPECT_EQ(e.x, -4);
    EXPECT_EQ(e.y, 9);
    // The last wheel event left 32767 here, so 0 means that the mouse move constructor clears the
    // code.
    EXPECT_EQ(e.code, 0);
    YoxiMakeEventFocusGained(&e, 6);
    EXPECT_EQ(e.type, 12);
    EXPECT_EQ(e.code, 6);
    YoxiMakeEventKey(nullptr, 10, 13, 0);  // nothing to fill, no crash
}

// A key that arrives without a focus does two things in order: it focuses the first focusable
// node, then acts from there. Enter therefore gives a focus change followed by a press on Top.
TEST_F(BehaviourTest, FirstKeyGivesTheFirstFocusThenActs) {
    child(root, u"Top", 0, 0, 5);
    child(root, u"Bottom", 0, 100, 6);
    testfiles::ProcessLogTail log;
    EXPECT_EQ(key(shim::kKeyEnter), 1);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"handleFocusChange", "handlePress"}));
    EXPECT_EQ(recorder.calls[1].a0, 5.0);
    EXPECT_EQ(recorder.calls[1].a1, 0.0);
    // The line already names Top, so it is written after the first focus has been given.
    EXPECT_NE(log.text().find("dispatch TestScene key=13 focus='Top' id=5\n"), std::string::npos);

    shim::setFocus(player, nullptr, false);
    recorder.calls.clear();
    EXPECT_EQ(key(shim::kKeyDown), 1);  // first focus on Top, then a move to Bottom
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"handleFocusChange", "handleFocusChange"}));
    EXPECT_EQ(recorder.calls[1].a0, 6.0);
    EXPECT_EQ(focus()->name, u"Bottom");
    // Without a target the key is reported as unhandled, and the focus stays where it was instead
    // of wrapping to the top.
    EXPECT_EQ(key(shim::kKeyDown), 0);  // nothing further down
    EXPECT_EQ(focus()->name, u"Bottom");
}

// The author's log says where the focus ended after each dispatched key; the
// default log does not.
TEST_F(BehaviourTest, AuthorLogSaysWhereTheFocusEnded) {
    child(root, u"Top", 0, 0, 5);
    child(root, u"Bottom", 0, 100, 6);
    for (const bool on : {false, true}) {
        testfiles::AuthorLogSwitch authorLog(on);
        // Both rounds start without a focus, so the first Down key focuses Top and then moves on
        // to Bottom.
        shim::setFocus(player, nullptr, false);
        testfiles::ProcessLogTail log;
        key(shim::kKeyDown);
        key(shim::kKeyDown);
        key(shim::kKeyUp);
        std::string lines;  // without the focus-change emits
        std::size_t start = 0;
        const std::string text = log.text();
        // Walks the complete lines of the log; text after the last newline is ignored.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            if (text.compare(start, 5, "emit ") != 0) lines += text.substr(start, end + 1 - start);
        }
        // The dispatch line shows the focus before the move, the author line the focus after it.
        // The second Down finds nothing below Bottom, so both lines name Bottom; the Up key then
        // goes from Bottom to Top.
        EXPECT_EQ(lines, on ? "dispatch TestScene key=40 focus='Top' id=5\n"
                              "author: focus after key=40: 'Bottom' id=6\n"
                              "dispatch TestScene key=40 focus='Bottom' id=6\n"
                              "author: focus after key=40: 'Bottom' id=6\n"
                              "dispatch TestScene key=38 focus='Bottom' id=6\n"
                              "author: focus after key=38: 'Top' id=5\n"
                            : "dispatch TestScene key=40 focus='Top' id=5\n"
                              "dispatch TestScene key=40 focus='Bottom' id=6\n"
                              "dispatch TestScene key=38 focus='Bottom' id=6\n");
    }
}

// Label has no id, so no first focus can be given. The key is still logged, with a placeholder
// name and the id -1.
TEST_F(BehaviourTest, KeysWithNothingFocusable) {
    child(root, u"Label");
    testfiles::ProcessLogTail log;
    EXPECT_EQ(key(shim::kKeyEnter), 0);
    EXPECT_EQ(key(shim::kKeyUp), 0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_NE(log.text().find("dispatch TestScene key=13 focus='(none)' id=-1\n"),
              std::string::npos);
}

TEST_F(BehaviourTest, PressOnAListItemSendsTheListsIdToo) {
    NodeRef list = child(root, u"List", 0, 0, 7);
    // Disabling a node does not spread to its children, unlike hiding it: the items stay focusable
    // although their list is not.
    list->propertyEntry(u"enabled") =
        NodeValue::fromBoolean(false);  // the list itself is not focusable
    call(list, "addNewItem", {utf8Arg("zero")});
    call(list, "addNewItem", {utf8Arg("one")});
    call(list, "addNewItem", {utf8Arg("two"), numberArg(2)});
    // Puts the focus on the third item, which the Space key below then presses.
    call(list, "HighlightItem", {numberArg(2)});
    recorder.calls.clear();
    EXPECT_EQ(key(shim::kKeySpace), 1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].name, "handlePress");
    // The press carries the id of the list, 7, because the item is identified by the second
    // argument.
    EXPECT_EQ(recorder.calls[0].a0, 7.0);
    EXPECT_EQ(recorder.calls[0].a1, 2.0);
    // Up moves through the items, 44 units apart.
    EXPECT_EQ(key(shim::kKeyUp), 1);
    EXPECT_EQ(focus()->name, u"__item1");
    EXPECT_EQ(focus()->currentFrame, 2);
    // The item left behind returns to frame 1, the same change of frames as for an ordinary node.
    EXPECT_EQ(list->children[2]->currentFrame, 1);
}

// Run in a child process, so the budget of this process stays for the other
// tests. Other tests dispatch far fewer than 300 events before it.
TEST_F(BehaviourTest, DispatchLinesHaveAProcessWideBudget) {
    child(root, u"Button", 0, 0, 5);
    // The child reports through its exit code. The lower bound of 200 leaves room for lines that
    // earlier tests have already taken from the budget, and 300 is the number of events sent. The
    // second batch must log nothing, which shows that the budget is used up and does not refill.
    EXPECT_EXIT(
        {
            testfiles::ProcessLogTail log;
            for (int i = 0; i < 300; ++i) key(65);
            const int logged = countLines(log.text(), "dispatch ");
            testfiles::ProcessLogTail after;
            for (int i = 0; i < 5; ++i) key(65);
            const int later = countLines(after.text(), "dispatch ");
            std::exit(logged > 200 && logged <= 300 && later == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The focus never refers to a node that has left the tree, however it left.
TEST_F(BehaviourTest, FocusIsDroppedWhenItsNodeLeavesTheTree) {
    NodeRef list = child(root, u"List");
    call(list, "addNewItem", {utf8Arg("a")});
    call(list, "addNewItem", {utf8Arg("b")});
    call(list, "HighlightItem", {numberArg(1)});
    ASSERT_EQ(focus(), list->children[1]);
    recorder.calls.clear();

    // Removing another item keeps the focus.
    call(list, "RemoveItem", {numberArg(0)});
    ASSERT_NE(focus(), nullptr);
    // The remaining item has moved to index 0 but keeps the name it was given when added, so the
    // next call removes it by index 0.
    EXPECT_EQ(focus()->name, u"__item1");
    // Removing the focused item drops it, silently.
    call(list, "RemoveItem", {numberArg(0)});
    // Asks the stored weak reference directly, without going through focusedNodeOf.
    EXPECT_EQ(player->focusedNode.lock(), nullptr);
    EXPECT_TRUE(recorder.calls.empty());

    // An item that lives on in a property has still left the list.
    call(list, "addNewItem", {utf8Arg("c")});
    // This reference and the property set next keep the item alive after it is removed. A weak
    // reference alone would not expire here, so the focus has to be dropped because the item left
    // the list.
    NodeRef kept = list->children[0];
    root->setProperty(u"kept", NodeValue::fromObject(kept));
    call(list, "HighlightItem", {numberArg(0)});
    ASSERT_EQ(focus(), kept);
    call(list, "removeAllItems");
    EXPECT_EQ(shim::focusedNodeOf(player), nullptr);
    EXPECT_FALSE(focusedFlag(kept));
    // Starts as a non-null value, so the null checked below must have been written by the call.
    // The null item buffer goes with a capacity of 0.
    void* focused = reinterpret_cast<void*>(1);
    int32_t count = -1;
    EXPECT_EQ(YoxiPlayerGetFocusableObjects(player, &focused, nullptr, 0, &count), 1);
    EXPECT_EQ(focused, nullptr);
    // ... and it cannot be focused again while it is out of the tree.
    YoxiPlayerSetFocusRS(player, kept.get());
    EXPECT_EQ(focus(), nullptr);
    // The one emit comes from highlighting the kept item; dropping the focus and refusing to set
    // it again add none.
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"handleFocusChange"});
}

TEST_F(BehaviourTest, FocusIsDroppedWhenAPropertyWriteRemovesAnAncestor) {
    // Panel is held by the root both as a child and in a property; a button
    // inside it has the focus.
    NodeRef panel = child(root, u"Panel");
    NodeRef button = child(panel, u"Button", 0, 0, 9);
    root->setProperty(u"keep", NodeValue::fromObject(panel));
    shim::setFocus(player, button, false);
    // Gone from the child list, still held by the property: still in the tree.
    YoxiValuePath rootPath = *YoxiPlayerRootPath(player);
    // Panel is the root's sole child, so index 0 removes it from the child list and leaves the
    // property as its remaining tie to the tree.
    CallValue index = numberArg(0);
    YoxiPlayerCallFunctionRS(player, nullptr, fast("RemoveItem"), 1, &index);
    EXPECT_EQ(shim::focusedNodeOf(player), button);
    // Overwriting the property takes the panel out of the tree (only this
    // test still holds it).
    EXPECT_EQ(YoxiValueSetF64RS(&rootPath, fast("keep"), nullptr, 1.0), 1);
    // Confirms the setup: the tree no longer holds the panel, so the lost focus is not due to some
    // other reference. Button is still held by this test and yet loses its focused mark.
    EXPECT_EQ(panel.use_count(), 1);
    EXPECT_EQ(shim::focusedNodeOf(player), nullptr);
    EXPECT_FALSE(focusedFlag(button));
    // Navigation starts over from the first focusable node (none is left).
    EXPECT_EQ(key(shim::kKeyDown), 0);
}

// The handle is a raw pointer from the caller, so it has to be matched against the nodes of the
// tree before it is used. Anything that does not match leaves the current focus unchanged.
TEST_F(BehaviourTest, SetFocusRsAcceptsOnlyNodesOfThisPlayersTree) {
    NodeRef a = child(root, u"A", 0, 0, 1);
    NodeRef b = child(root, u"B", 0, 100, 2);
    // Objects the game creates are root children without a parent link.
    NodeRef made = shim::nodeOfRef(YoxiValueRefCreateEmptyObject(player));
    ASSERT_NE(made, nullptr);
    YoxiPlayer* other = YoxiPlayerCreateFromFileAndPlay("other.swf");
    NodeRef foreign = child(other->root, u"Foreign", 0, 0, 3);
    NodeRef loose = shim::makeObjectNode();
    int notANode = 0;
    NodeRef gone = child(root, u"Gone", 0, 0, 4);
    void* const goneAddress = gone.get();
    // The local reference goes first, so removing the child releases the node. What is left is an
    // address to compare, not an object to read.
    gone.reset();
    root->removeChildAt(root->children.size() - 1);

    YoxiPlayerSetFocusRS(player, a.get());
    EXPECT_EQ(focus(), a);
    // In turn: a node of another player, a node in no tree, memory that is not a node, and the
    // address of a released node.
    for (void* handle : {static_cast<void*>(foreign.get()), static_cast<void*>(loose.get()),
                         static_cast<void*>(&notANode), goneAddress}) {
        YoxiPlayerSetFocusRS(player, handle);
        EXPECT_EQ(focus(), a);
    }
    YoxiPlayerSetFocusRS(player, a.get(), 1, 2);  // already focused: nothing
    // An object just created has no id, so an explicit focus asks for membership in the tree and
    // not for the focusability that key navigation needs.
    YoxiPlayerSetFocusRS(player, made.get());
    EXPECT_EQ(focus(), made);
    YoxiPlayerSetFocusRS(player, root.get());
    EXPECT_EQ(focus(), root);
    YoxiPlayerSetFocusRS(player, nullptr);  // clears, nothing emitted
    EXPECT_EQ(focus(), nullptr);
    YoxiPlayerSetFocusRS(nullptr, b.get());
    YoxiPlayerSetFocusRS(other, b.get());  // b is not the other player's
    EXPECT_EQ(other->focusedNode.lock(), nullptr);
    // One emit each for A, the created object and the root. Rejected handles, the repeated focus
    // and the clearing add nothing.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"handleFocusChange", "handleFocusChange",
                                                          "handleFocusChange"}));
    YoxiPlayerDestroy(other);
}

// Nodes come in tree order with their screen rectangles. B has a width of 50, so it ends at 30 +
// 50 = 80, while A takes the default width and ends at 210.
TEST_F(BehaviourTest, FocusableObjectsListTheNodesAndTheirRectangles) {
    NodeRef a = child(root, u"A", 10, 20, 1);
    NodeRef b = child(root, u"B", 30, 40, 2);
    b->propertyEntry(u"width") = NodeValue::fromNumber(50);
    child(root, u"C", 0, 0, 3);
    shim::setFocus(player, b, false);

    FocusableItem items[4];
    std::memset(items, 0xEE, sizeof items);
    void* focused = nullptr;
    int32_t count = -1;
    // Three nodes qualify but the capacity is 2, and count reports the entries written, not the
    // total. The byte comparison further down checks that nothing was written past the second
    // entry.
    EXPECT_EQ(YoxiPlayerGetFocusableObjects(player, &focused, items, 2, &count), 1);
    EXPECT_EQ(focused, b.get());
    ASSERT_EQ(count, 2);
    EXPECT_EQ(items[0].node, a.get());
    EXPECT_EQ(items[0].x0, 10.0f);
    EXPECT_EQ(items[0].y0, 20.0f);
    EXPECT_EQ(items[0].x1, 210.0f);
    EXPECT_EQ(items[0].y1, 60.0f);
    EXPECT_EQ(items[1].node, b.get());
    EXPECT_EQ(items[1].x1, 80.0f);
    unsigned char untouched[sizeof(FocusableItem)];
    std::memset(untouched, 0xEE, sizeof untouched);
    EXPECT_EQ(std::memcmp(&items[2], untouched, sizeof untouched), 0);

    EXPECT_EQ(YoxiPlayerGetFocusableObjects(player, nullptr, items, 10, &count), 1);
    EXPECT_EQ(count, 3);
    // A negative capacity is treated like zero.
    EXPECT_EQ(YoxiPlayerGetFocusableObjects(player, nullptr, items, -1, &count), 1);
    EXPECT_EQ(count, 0);
    // With a null player the outputs are still set, to null and 0, so a caller does not read stale
    // values.
    EXPECT_EQ(YoxiPlayerGetFocusableObjects(nullptr, &focused, items, 4, &count), 1);
    EXPECT_EQ(focused, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(YoxiPlayerGetFocusableObjects(player, nullptr, nullptr, 4, nullptr), 1);
}

// These entry points give the same answers with and without a player. Copying reports -1 and
// leaves the buffer alone.
TEST_F(BehaviourTest, FixedAnswers) {
    EXPECT_EQ(YoxiPlayerHasFocusedEditableTextfield(player), 0);
    EXPECT_EQ(YoxiPlayerHasFocusedEditableTextfield(nullptr), 0);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(YoxiPlayerCopyUTF8(player, buffer, 4), -1);
    EXPECT_EQ(YoxiPlayerCopyUTF16(nullptr, buffer, 4), -1);
    EXPECT_EQ(buffer[0], 'x');
}

// Trees may be far deeper than the stack allows recursion.
TEST_F(BehaviourTest, DeepTreesAreWalkedWithoutRecursion) {
    // One stack frame per level would overflow an ordinary thread stack at this depth, so
    // collecting, searching, measuring and releasing all have to loop.
    constexpr int kDepth = 300000;
    NodeRef node = root;
    for (int i = 0; i < kDepth; ++i) {
        NodeRef next = shim::makeObjectNode();
        next->name = u"n";
        // Links are set in both directions: the child list serves the walks down from the root,
        // the parent link those that start at the deepest node.
        next->parent = node;
        node->appendChild(next);
        node = next;
    }
    node->propertyEntry(u"id") = NodeValue::fromNumber(1);
    EXPECT_EQ(shim::collectFocusables(root).size(), 1u);
    EXPECT_EQ(shim::findNodeById(root, 1), node);
    // Every node sits at 0 with scale 1, so after the whole chain of ancestors the right edge is
    // just the default width.
    EXPECT_EQ(shim::nodeScreenRect(*node).x1, 200.0f);
    YoxiPlayerSetFocusRS(player, node.get());
    EXPECT_EQ(focus(), node);
    EXPECT_EQ(key(shim::kKeyEnter), 1);
    // Gives up the test's hold on the deepest node, so the removal below can release the entire
    // chain. Nested owning pointers would by default destroy each other recursively, one level per
    // node, so the release must cope with the depth too.
    node.reset();
    CallValue zero = numberArg(0);
    YoxiPlayerCallFunctionRS(player, nullptr, fast("RemoveItem"), 1, &zero);
    EXPECT_EQ(shim::focusedNodeOf(player), nullptr);
}

}  // namespace
