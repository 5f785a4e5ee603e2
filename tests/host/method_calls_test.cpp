// The method table, the list model, argument reading and the log budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "behaviour_fixture.h"
#include "call_value.h"
#include "focus.h"
#include "live_nodes.h"
#include "navigation.h"
#include "tree_release.h"
#include "value_conversions.h"

namespace {

using behaviourtest::BehaviourTest;
using behaviourtest::boolArg;
using behaviourtest::codeArg;
using behaviourtest::countLines;
using behaviourtest::numberArg;
using behaviourtest::Recorder;
using behaviourtest::utf16Arg;
using behaviourtest::utf8Arg;
using shim::NodeRef;
using shim::NodeValue;
using shim::ValueKind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A missing label and a label that is not a string both give the fallback text, which keeps them
// apart from a label set to an empty string.
std::u16string labelOf(const NodeRef& node) {
    const NodeValue* v = node->findProperty(u"label");
    return v != nullptr && v->kind == ValueKind::String ? v->string : u"<no label>";
}

// -999 stands for a missing property or one of another type. The tables rely on no case storing
// that number.
double numberOf(const NodeRef& node, const char16_t* key) {
    const NodeValue* v = node->findProperty(key);
    return v != nullptr && v->kind == ValueKind::Number ? v->number : -999.0;
}

// Gives 1 or 0 for a boolean, -1 for a missing property and -2 for one of another type, so a
// number stored in place of a boolean does not pass as true.
int boolOf(const NodeRef& node, const char16_t* key) {
    const NodeValue* v = node->findProperty(key);
    if (v == nullptr) return -1;
    return v->kind == ValueKind::Boolean ? (v->boolean ? 1 : 0) : -2;
}

TEST(CallArguments, ReadEveryTypeCode) {
    const char16_t withZeros[] = {u'a', 0, u'b', 0};
    // A boolean is true for any value but 0, so -5 counts as true. UTF-16 text is taken by its
    // length and not up to the first zero, while a null pointer or a length of 0 or less gives
    // empty text. Codes that are not read as a value, the array code among them, become undefined.
    const CallValue values[] = {
        boolArg(0),
        boolArg(-5),
        numberArg(2.5),
        utf8Arg("h\xC3\xA9"),  // é in UTF-8
        utf8Arg(nullptr),
        utf16Arg(withZeros, 3),
        utf16Arg(withZeros, 0),
        utf16Arg(withZeros, -4),
        utf16Arg(nullptr, 5),
        codeArg(7),
        codeArg(2),
        codeArg(YOXI_TYPE_ARRAY),
    };
    // The count is passed by hand and must match the number of entries in both arrays.
    const shim::CallArguments args(values, 12);
    const struct {
        ValueKind kind;
        std::u16string text;
    } expected[] = {
        {ValueKind::Boolean, u"false"}, {ValueKind::Boolean, u"true"},
        {ValueKind::Number, u"2.5"},    {ValueKind::String, u"h\u00e9"},
        {ValueKind::String, u""},       {ValueKind::String, std::u16string(withZeros, 3)},
        {ValueKind::String, u""},       {ValueKind::String, u""},
        {ValueKind::String, u""},       {ValueKind::Undefined, u""},
        {ValueKind::Undefined, u""},    {ValueKind::Undefined, u""},
    };
    for (int k = 0; k < 12; ++k) {
        // The kind and the text are checked separately because an empty string and an undefined
        // value both read as empty text.
        EXPECT_EQ(args.value(k).kind, expected[k].kind) << k;
        EXPECT_EQ(args.text(k), expected[k].text) << k;
    }
    EXPECT_EQ(args.text(5).size(), 3u);  // the zero unit inside is kept
    EXPECT_EQ(args.number(2), 2.5);
    EXPECT_TRUE(args.boolean(1));
    EXPECT_EQ(args.number(9), 0.0);  // unknown code: undefined, not the 42 in the record

    // Missing arguments: empty text, 0, false; also for a null array or a
    // negative count.
    for (const shim::CallArguments& missing :
         {shim::CallArguments(values, 0), shim::CallArguments(nullptr, 3),
          shim::CallArguments(values, -2)}) {
        EXPECT_EQ(missing.value(0).kind, ValueKind::Undefined);
        EXPECT_EQ(missing.text(1), u"");
        EXPECT_EQ(missing.number(0), 0.0);
        EXPECT_FALSE(missing.boolean(0));
        EXPECT_EQ(missing.index(0), 0);
    }
    EXPECT_EQ(shim::CallArguments(values, -2).count(), -2);  // the game's count is kept
    // An index below zero is treated like one past the end and does not read in front of the
    // array.
    EXPECT_EQ(args.value(-1).kind, ValueKind::Undefined);
}

TEST(CallArguments, IndexesTruncateTowardZeroAndRejectWhatDoesNotFit) {
    // NaN and 3e9 have no 32-bit value and give the smallest int32_t, which is negative and
    // therefore never a valid list index. It is written as -2147483647 - 1 because 2147483648 does
    // not fit an int.
    const struct {
        double in;
        int32_t out;
    } cases[] = {{2.9, 2},
                 {-0.5, 0},
                 {-1.5, -1},
                 {kNaN, -2147483647 - 1},
                 {3e9, -2147483647 - 1},
                 {2147483647.0, 2147483647}};
    for (const auto& c : cases) {
        const CallValue v = numberArg(c.in);
        EXPECT_EQ(shim::CallArguments(&v, 1).index(0), c.out) << c.in;
    }
}

TEST_F(BehaviourTest, ResultIsClearedToUndefinedInEveryCase) {
    CallValue result;
    const auto expectCleared = [&] {
        // All 32 bytes are compared, padding included: the type code in the first byte and zeros
        // in the rest.
        unsigned char expected[32] = {};
        expected[0] = YOXI_TYPE_UNDEFINED;
        EXPECT_EQ(std::memcmp(&result, expected, 32), 0);
    };
    YoxiValuePath rootPath = *YoxiPlayerRootPath(player);
    // The result is filled with 0x77 before each call, so any byte the library leaves untouched
    // shows up in the comparison.
    std::memset(&result, 0x77, sizeof result);
    // A null player is the only case here that returns 501. A null name or a null path returns 0,
    // but the result is cleared all the same.
    EXPECT_EQ(YoxiPlayerCallMethodRS(nullptr, &result, &rootPath, fast("Show"), 0, nullptr), 501);
    expectCleared();
    std::memset(&result, 0x77, sizeof result);
    EXPECT_EQ(YoxiPlayerCallFunctionRS(nullptr, &result, fast("Show"), 0, nullptr), 501);
    expectCleared();
    std::memset(&result, 0x77, sizeof result);
    EXPECT_EQ(YoxiPlayerCallMethodRS(player, &result, &rootPath, nullptr, 0, nullptr), 0);
    expectCleared();
    std::memset(&result, 0x77, sizeof result);
    EXPECT_EQ(YoxiPlayerCallMethodRS(player, &result, nullptr, fast("Show"), 0, nullptr), 0);
    expectCleared();
    std::memset(&result, 0x77, sizeof result);
    const CallValue label = utf8Arg("x");
    EXPECT_EQ(YoxiPlayerCallFunctionRS(player, &result, fast("SetLabel"), 1, &label), 0);
    expectCleared();
    EXPECT_EQ(labelOf(root), u"x");
    // The result pointer may be null when the caller does not want the value.
    EXPECT_EQ(YoxiPlayerCallMethodRS(player, nullptr, &rootPath, fast("SetLabel"), 1, &label), 0);
}

// The author's log names a call's path that the tree did not hold (the
// default log says nothing); paths that exist give no line.
TEST_F(BehaviourTest, AuthorLogNamesCallTargetsTheBundleDoesNotHave) {
    child(root, u"Panel");
    YoxiValuePath rootPath = *YoxiPlayerRootPath(player);
    YoxiValuePath panel, button;
    YoxiValuePathMakeNameRef(&panel, &rootPath, "Panel");
    YoxiValuePathMakeNameRef(&button, &panel, "Cancel");
    const CallValue label = utf8Arg("x");
    for (const bool on : {false, true}) {
        testfiles::AuthorLogSwitch authorLog(on);
        // The calls below create the missing "Cancel" node. It has to be removed before the second
        // round, or the path would exist by then and nothing would be logged.
        root->findChild(u"Panel")->removeAllChildren();
        testfiles::ProcessLogTail log;
        YoxiPlayerCallMethodRS(player, nullptr, &button, fast("SetLabel"), 1, &label);
        // The first call has made the node, so this one finds it and adds no second line.
        YoxiPlayerCallMethodRS(player, nullptr, &button, fast("SetLabel"), 1, &label);
        YoxiPlayerCallMethodRS(player, nullptr, &panel, fast("SetLabel"), 1, &label);
        EXPECT_EQ(log.text(), on ? "author: call TestScene.SetLabel: path 'Panel.Cancel' is not in "
                                   "the bundle (made empty)\n"
                                 : "");
    }
}

TEST_F(BehaviourTest, MethodsCreateTheirTargetByPath) {
    YoxiValuePath rootPath = *YoxiPlayerRootPath(player);
    YoxiValuePath panel, button;
    YoxiValuePathMakeNameRef(&panel, &rootPath, "Panel");
    YoxiValuePathMakeNameRef(&button, &panel, "OK");
    const CallValue args[] = {utf8Arg("Okay"), numberArg(3)};
    // The call makes the nodes that are missing along the path, first Panel and then OK, and
    // applies the method to the last one.
    EXPECT_EQ(YoxiPlayerCallMethodRS(player, nullptr, &button, fast("Init"), 2, args), 0);
    NodeRef ok = root->findChild(u"Panel")->findChild(u"OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(labelOf(ok), u"Okay");
    EXPECT_EQ(numberOf(ok, u"id"), 3.0);
    // A null name creates nothing.
    YoxiValuePath other;
    YoxiValuePathMakeNameRef(&other, &rootPath, "Other");
    // The path is resolved only when there is a method to call, so a null name leaves the tree as
    // it was.
    YoxiPlayerCallMethodRS(player, nullptr, &other, nullptr, 0, nullptr);
    EXPECT_EQ(root->findChild(u"Other"), nullptr);
}

// One method call and the state it should leave on the node. The text in "what" is more than a
// label: a case starting with "Show" begins with a hidden node, and one containing "unhandled" or
// "case-sensitive" must log one line. Rewording it can change what is tested.
struct MethodCase {
    const char* what;
    const char* method;
    std::vector<CallValue> args;
    const char16_t* label;  // null: not set
    double id;              // -999: not set
    int checked;            // -1: not set
    int enabled;            // -1: not set
    double alpha;
    bool visible;
};

TEST_F(BehaviourTest, MethodTable) {
    const char16_t zeros[] = {u'O', 0, u'K'};
    // Init writes the label and the id even when they are missing, as empty text and 0, but sets
    // "checked" only when there is a third argument. Values are converted to what the property
    // needs: the number 3 becomes the label "3", and the text "12" becomes the id 12. An id of
    // unknown type reads as 0.
    const MethodCase cases[] = {
        {"Init without arguments", "Init", {}, u"", 0, -1, -1, 1, true},
        {"Init with a check state",
         "Init",
         {utf8Arg("Play"), numberArg(4), boolArg(1)},
         u"Play",
         4,
         1,
         -1,
         1,
         true},
        {"Init with a number label",
         "Init",
         {numberArg(3), utf8Arg("12")},
         u"3",
         12,
         -1,
         -1,
         1,
         true},
        {"Init with an unknown id type",
         "Init",
         {utf8Arg("a"), codeArg(9), numberArg(0)},
         u"a",
         0,
         0,
         -1,
         1,
         true},
        {"SetText", "SetText", {numberArg(2.5)}, u"2.5", -999, -1, -1, 1, true},
        {"SetLabel with zero units",
         "SetLabel",
         {utf16Arg(zeros, 3)},
         nullptr,
         -999,
         -1,
         -1,
         1,
         true},
        {"SetLabel with a boolean", "SetLabel", {boolArg(1)}, u"true", -999, -1, -1, 1, true},
        {"EnableButton", "EnableButton", {boolArg(0)}, nullptr, -999, -1, 0, 1, true},
        {"EnableButton with a number",
         "EnableButton",
         {numberArg(2)},
         nullptr,
         -999,
         -1,
         1,
         1,
         true},
        {"SetChecked", "SetChecked", {boolArg(1)}, nullptr, -999, 1, -1, 1, true},
        {"SetCheckBox without argument", "SetCheckBox", {}, nullptr, -999, 0, -1, 1, true},
        {"SetControlAlpha is not clamped",
         "SetControlAlpha",
         {numberArg(2.5)},
         nullptr,
         -999,
         -1,
         -1,
         2.5,
         true},
        {"SetSafeZone",
         "SetSafeZone",
         {numberArg(1), numberArg(2), numberArg(3), numberArg(4)},
         nullptr,
         -999,
         -1,
         -1,
         1,
         true},
        {"Show", "Show", {}, nullptr, -999, -1, -1, 1, true},
        {"Show false", "Show", {boolArg(0)}, nullptr, -999, -1, -1, 1, false},
        {"ShowPanel", "ShowPanel", {}, nullptr, -999, -1, -1, 1, true},
        {"Show with two arguments is unhandled",
         "Show",
         {boolArg(0), boolArg(0)},
         nullptr,
         -999,
         -1,
         -1,
         1,
         true},
        {"Hide", "Hide", {}, nullptr, -999, -1, -1, 1, false},
        {"HideEverything", "HideEverything", {}, nullptr, -999, -1, -1, 1, false},
        {"Hide with an argument is unhandled",
         "Hide",
         {boolArg(1)},
         nullptr,
         -999,
         -1,
         -1,
         1,
         true},
        {"names are case-sensitive", "setlabel", {utf8Arg("x")}, nullptr, -999, -1, -1, 1, true},
        {"hide prefix is case-sensitive", "hide", {}, nullptr, -999, -1, -1, 1, true},
    };
    for (const auto& c : cases) {
        // Each case starts with a new node, so no property is left over from the case before.
        root->removeAllChildren();
        NodeRef node = child(root, u"Target");
        // The node starts hidden so that a working Show has something to change. The unhandled
        // case starts visible instead: were its first argument, false, obeyed, the node would end
        // up hidden and the check would fail.
        if (std::string(c.what).find("Show") == 0) node->visible = false;
        if (std::string(c.what) == "Show with two arguments is unhandled") node->visible = true;
        testfiles::ProcessLogTail log;
        // The call returns 0 whether or not the method is known. Only the log tells the two apart.
        EXPECT_EQ(call(node, c.method, c.args), 0);
        // The table holds labels as zero-terminated pointers, and a comparison through one would
        // stop after "O". This label of three units is therefore compared by its full length.
        if (std::string(c.what) == "SetLabel with zero units") {
            EXPECT_EQ(labelOf(node), std::u16string(zeros, 3)) << c.what;
        } else if (c.label != nullptr) {
            EXPECT_EQ(labelOf(node), c.label) << c.what;
        } else {
            EXPECT_FALSE(node->hasProperty(u"label")) << c.what;
        }
        EXPECT_EQ(numberOf(node, u"id"), c.id) << c.what;
        EXPECT_EQ(boolOf(node, u"checked"), c.checked) << c.what;
        EXPECT_EQ(boolOf(node, u"enabled"), c.enabled) << c.what;
        // The alpha goes to the node's own field and not to a property of that name, which is
        // checked further down. 2.5 is stored as it is.
        EXPECT_EQ(node->alpha, c.alpha) << c.what;
        EXPECT_EQ(node->visible, c.visible) << c.what;
        EXPECT_FALSE(node->hasProperty(u"alpha")) << c.what;
        const bool unhandled = std::string(c.what).find("unhandled") != std::string::npos ||
                               std::string(c.what).find("case-sensitive") != std::string::npos;
        // Handled methods write no "call" line, so the count is 0 for them and exactly 1 for the
        // rest.
        EXPECT_EQ(countLines(log.text(), "call TestScene."), unhandled ? 1 : 0) << c.what;
    }
}

TEST_F(BehaviourTest, LogLinesOfInitAndUnhandledCalls) {
    NodeRef node = child(root, u"PlayButton");
    testfiles::ProcessLogTail log;
    // The label is the first argument and the id the second, while the log line shows the id
    // first.
    call(node, "Init", {utf8Arg("Spiel starten"), numberArg(2.5)});
    call(node, "Wobble", {numberArg(1), numberArg(2)});
    CallValue none;
    // The value is left unset on purpose, since with a count of -3 no argument may be read.
    YoxiPlayerCallFunctionRS(player, nullptr, fast("Frobnicate"), -3, &none);
    EXPECT_EQ(log.text(),
              "Init TestScene node='PlayButton' id=2.5 label='Spiel starten'\n"
              "call TestScene.Wobble(2 args) [unhandled]\n"
              "call TestScene.Frobnicate(-3 args) [unhandled]\n");
}

// A negative count makes every argument missing, but the count itself, as the
// game passed it, chooses the row and is what the unhandled-call line shows.
TEST_F(BehaviourTest, NegativeArgumentCountsChooseTheRowAsPassed) {
    const struct {
        const char* method;
        bool visibleBefore, visibleAfter;
        const char* logged;
    } cases[] = {
        // -1 is at most 1: shown, and the false in the array is not read.
        {"Show", false, true, ""},
        {"ShowPanel", false, true, ""},
        // -1 is not 0: unhandled, the node stays visible.
        {"Hide", true, true, "call TestScene.Hide(-1 args) [unhandled]\n"},
        {"HidePanel", true, true, "call TestScene.HidePanel(-1 args) [unhandled]\n"},
    };
    // The array does hold a false. If Show read it in spite of the count, the node would stay
    // hidden and the check would fail.
    const CallValue hidden = boolArg(0);
    for (const auto& c : cases) {
        NodeRef node = child(root, u"Panel");
        node->visible = c.visibleBefore;
        YoxiValuePath path;
        // The path is built from the node itself, so it does not depend on a lookup by name.
        YoxiValuePathFromRef(&path, player, shim::refOf(node.get()));
        testfiles::ProcessLogTail log;
        EXPECT_EQ(YoxiPlayerCallMethodRS(player, nullptr, &path, fast(c.method), -1, &hidden), 0);
        EXPECT_EQ(node->visible, c.visibleAfter) << c.method;
        EXPECT_EQ(log.text(), c.logged) << c.method;
    }
}

// In child processes, so this process keeps its budgets for the other tests,
// none of which makes more than a few such calls.
TEST_F(BehaviourTest, InitLinesHaveAProcessWideBudget) {
    NodeRef node = child(root, u"Button");
    // The child process inherits whatever part of the budget earlier tests have used, so up to 49
    // of the 200 lines may be missing. After the loop nothing may be left, and one more call must
    // still change the node without being logged. The outcome travels in the exit code because a
    // failed expectation inside the child would not be counted here.
    EXPECT_EXIT(
        {
            testfiles::ProcessLogTail log;
            for (int i = 0; i < 200; ++i) call(node, "Init", {utf8Arg("x"), numberArg(i)});
            const int logged = countLines(log.text(), "Init ");
            testfiles::ProcessLogTail after;
            call(node, "Init", {utf8Arg("late"), numberArg(7)});
            const bool stored = numberOf(node, u"id") == 7.0;  // still applied
            const int later = countLines(after.text(), "Init ");
            std::exit(logged > 150 && logged <= 200 && later == 0 && stored ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BehaviourTest, UnhandledLinesHaveAProcessWideBudget) {
    // This works as for the Init lines, with 400 calls and again room for up to 49 lines used
    // before. The two kinds of line are counted in separate tests, each in its own child process.
    EXPECT_EXIT(
        {
            testfiles::ProcessLogTail log;
            for (int i = 0; i < 400; ++i) call(root, "Unknown");
            const int logged = countLines(log.text(), "call ");
            testfiles::ProcessLogTail after;
            call(root, "Unknown");
            const int later = countLines(after.text(), "call ");
            std::exit(logged > 350 && logged <= 400 && later == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BehaviourTest, ListItemsAreAddedNamedAndSpaced) {
    NodeRef list = child(root, u"List");
    call(list, "addNewItem", {utf8Arg("a")});
    // Numbers become label text without needless decimals: 3 gives "3" and 2.5 gives "2.5".
    call(list, "addNewItem", {numberArg(3)});
    call(list, "addNewItem", {numberArg(2.5)});
    ASSERT_EQ(list->children.size(), 3u);
    const char16_t* names[] = {u"__item0", u"__item1", u"__item2"};
    const char16_t* labels[] = {u"a", u"3", u"2.5"};
    for (int i = 0; i < 3; ++i) {
        const NodeRef& item = list->children[i];
        EXPECT_EQ(item->name, names[i]);
        EXPECT_EQ(labelOf(item), labels[i]);
        // Without a second argument the id is the number of items before the new one, so here it
        // equals the index.
        EXPECT_EQ(numberOf(item, u"id"), i);
        EXPECT_EQ(boolOf(item, u"__listItem"), 1);
        // Items are stacked 44 units apart, so the third one lies at 2 * 44 = 88.
        EXPECT_EQ(item->y, 44.0 * i);
        EXPECT_EQ(item->x, 0.0);
        EXPECT_EQ(item->totalFrames, 2);
        EXPECT_EQ(item->currentFrame, 1);
        EXPECT_EQ(item->parent.lock(), list);
    }
    EXPECT_EQ(boolOf(list, u"__isList"), 1);

    // Names and ids come from the count, so they may repeat.
    call(list, "RemoveItem", {numberArg(0)});
    call(list, "addNewItem", {utf8Arg("d")});
    ASSERT_EQ(list->children.size(), 3u);
    EXPECT_EQ(list->children[0]->name, u"__item1");
    // Two items, __item1 and __item2, were left after the removal, so the count of 2 gives the new
    // one the name __item2 again, with id 2 and y = 2 * 44 = 88. Code that looks an item up by
    // name cannot rely on finding the last one.
    EXPECT_EQ(list->children[2]->name, u"__item2");
    EXPECT_EQ(numberOf(list->children[2], u"id"), 2.0);
    EXPECT_EQ(list->children[2]->y, 88.0);
    call(list, "addNewItem", {utf8Arg("e"), numberArg(-4)});
    // A second argument replaces the id taken from the count, even when it is negative.
    EXPECT_EQ(numberOf(list->children[3], u"id"), -4.0);
    EXPECT_EQ(shim::collectFocusables(list).size(), 4u);  // list items need no id

    call(list, "removeAllItems");
    EXPECT_TRUE(list->children.empty());
    EXPECT_EQ(boolOf(list, u"__isList"), 1);  // stays
}

TEST_F(BehaviourTest, IndexArgumentsOfTheListMethods) {
    // Each index is used for three methods in turn, so one table covers labelling, highlighting
    // and removing. Text and booleans are converted to numbers first: "1" and true both mean index
    // 1. 1e12 does not fit 32 bits and turns into a negative index, which is rejected like -1.
    const struct {
        const char* what;
        CallValue index;
        int removed;  // index of the removed child, -1: none
    } cases[] = {
        {"2.9 truncates to 2", numberArg(2.9), 2},
        {"-0.5 truncates to 0", numberArg(-0.5), 0},
        {"NaN", numberArg(kNaN), -1},
        {"past the end", numberArg(4), -1},
        {"negative", numberArg(-1), -1},
        {"text", utf8Arg("1"), 1},
        {"boolean", boolArg(1), 1},
        {"huge", numberArg(1e12), -1},
    };
    for (const auto& c : cases) {
        NodeRef list = child(root, u"List");
        list->removeAllChildren();
        for (int i = 0; i < 4; ++i) call(list, "addNewItem", {utf8Arg("x")});
        call(list, "SetButtonLabel", {c.index, utf8Arg("new")});
        call(list, "HighlightItem", {c.index});
        // The focus is read before the removal, because removing the focused item clears it.
        const NodeRef highlighted = focus();
        // The copy keeps the removed node alive and the old positions valid, so before[c.removed]
        // still names the right item afterwards.
        std::vector<NodeRef> before = list->children;
        call(list, "RemoveItem", {c.index});
        if (c.removed < 0) {
            EXPECT_EQ(list->children.size(), 4u) << c.what;
            // A rejected index must not relabel any item either.
            for (const auto& item : before) EXPECT_EQ(labelOf(item), u"x") << c.what;
        } else {
            ASSERT_EQ(list->children.size(), 3u) << c.what;
            EXPECT_EQ(labelOf(before[c.removed]), u"new") << c.what;
            EXPECT_EQ(highlighted, before[c.removed]) << c.what;
            EXPECT_EQ(std::find(list->children.begin(), list->children.end(), before[c.removed]),
                      list->children.end())
                << c.what;
            EXPECT_EQ(focus(), nullptr) << c.what;  // the focused item went
        }
        // The focus is cleared so that the next case does not start with one left over from this
        // case.
        shim::setFocus(player, nullptr, false);
    }
    // No argument reads as index 0.
    NodeRef list = child(root, u"List");
    // The list is the one used in the loop. The last case rejected its index and left four items,
    // so removing item 0 leaves three.
    call(list, "RemoveItem");
    EXPECT_EQ(list->children.size(), 3u);
}

TEST_F(BehaviourTest, SetFocusAndHighlightItemTellTheGame) {
    // This node has no id and so cannot take the focus. The search for the first focusable node
    // has to pass over it and reach "First".
    child(root, u"Label");
    child(root, u"First", 0, 0, 8);
    NodeRef second = child(root, u"Second", 0, 100, 9);
    // SetFocus ignores its target and searches from the root.
    call(second, "SetFocus", {numberArg(42)});  // no node has that id
    EXPECT_EQ(focus(), nullptr);
    // Without an argument the first focusable node is chosen, and not the node the method was
    // called on.
    call(second, "SetFocus");
    ASSERT_NE(focus(), nullptr);
    EXPECT_EQ(focus()->name, u"First");
    call(root, "SetFocus", {numberArg(9)});
    EXPECT_EQ(focus(), second);
    call(root, "SetFocus", {numberArg(9)});   // already focused: nothing
    call(root, "SetFocus", {numberArg(-1)});  // negative: the first focusable
    EXPECT_EQ(focus()->name, u"First");
    // Three of the five calls changed the focus, to First, Second and First again. The unknown id
    // and the node already focused are not reported.
    ASSERT_EQ(recorder.calls.size(), 3u);
    for (const auto& c : recorder.calls) EXPECT_EQ(c.name, "handleInitFocus");
    // The first number sent with the report is the id of the node that received the focus.
    EXPECT_EQ(recorder.calls[1].a0, 9.0);

    NodeRef list = child(root, u"List");
    call(list, "addNewItem", {utf8Arg("a"), numberArg(30)});
    call(list, "HighlightItem", {numberArg(0)});
    // HighlightItem also moves the focus but reports it under another name than SetFocus does.
    EXPECT_EQ(recorder.calls.back().name, "handleFocusChange");
    EXPECT_EQ(recorder.calls.back().a0, 30.0);
}

// The game's callback may call back into the library and even destroy the
// player whose call it is handling.
TEST_F(BehaviourTest, CallbacksMayReenterAndDestroyThePlayer) {
    NodeRef list = child(root, u"List", 0, 0, 5);
    // The list has an id and could take the focus itself. Disabling it makes the first focus go to
    // one of its items, which the callback then removes.
    list->propertyEntry(u"enabled") = NodeValue::fromBoolean(false);
    call(list, "addNewItem", {utf8Arg("a")});
    call(list, "addNewItem", {utf8Arg("b")});
    YoxiValuePath listPath;
    YoxiValuePathFromRef(&listPath, player, shim::refOf(list.get()));

    // On the first focus change the game empties the list: the key's own
    // move then finds nothing to move to.
    recorder.onCall = [&](YoxiPlayer* who, const GameCallRecord*) {
        recorder.onCall = nullptr;
        YoxiPlayerCallMethodRS(who, nullptr, &listPath, fast("removeAllItems"), 0, nullptr);
    };
    // The key first sets a focus and reports it, and the callback empties the list in the middle
    // of that. The key must then return 0 and leave no focus on a removed item.
    EXPECT_EQ(key(shim::kKeyDown), 0);
    EXPECT_EQ(shim::focusedNodeOf(player), nullptr);

    // The game destroys the player while the first focus is reported.
    call(list, "addNewItem", {utf8Arg("c")});
    recorder.onCall = [&](YoxiPlayer* who, const GameCallRecord*) {
        recorder.onCall = nullptr;
        YoxiPlayerDestroy(who);
    };
    testfiles::ProcessLogTail log;
    // The callback destroys the player before the key itself is handled. The library has to notice
    // this when the callback returns, stop there and return 0.
    EXPECT_EQ(key(shim::kKeyEnter), 0);
    EXPECT_FALSE(shim::isLivePlayer(player));
    // The emit line is still written after the player is gone, with its scene name, but no
    // dispatch line may follow.
    EXPECT_NE(log.text().find("emit handleFocusChange(2) -> game [TestScene]\n"),
              std::string::npos);
    EXPECT_EQ(countLines(log.text(), "dispatch "), 0);
    player = nullptr;
}

// A player the game destroys from inside a callback goes with its whole tree
// once the library's call returns, whichever call the callback came from:
// also the nodes the game tied into cycles (a node holding itself, a child
// holding the root), which plain shared ownership would keep for good.
TEST_F(BehaviourTest, APlayerDestroyedInsideACallbackIsFreedWhenTheCallEnds) {
    YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, nullptr);
    YoxiPlayerDestroy(player);  // the fixture's; each case makes its own
    player = nullptr;
    root.reset();  // the fixture held that tree: it goes now
    // Trees still held from earlier calls are let go now, so that they cannot disappear later and
    // upset the node counts below.
    shim::releaseHeldTrees();
    // Each entry is one way into the library that ends in a call to the game. The button is passed
    // as a plain pointer because an owning reference would keep the node alive and hide what is
    // being tested.
    struct Case {
        const char* call;
        std::function<void(YoxiPlayer*, shim::YoxiObjectNode* button)> run;
    } cases[] = {
        {"a key press",
         [](YoxiPlayer* p, shim::YoxiObjectNode*) {
             InputEventRecord event;
             YoxiMakeEventKey(&event, YOXI_EVENT_KEY_DOWN, shim::kKeyEnter, 0);
             YoxiPlayerDispatchEventRS(p, &event, nullptr);
         }},
        {"a method call on a node",
         [](YoxiPlayer* p, shim::YoxiObjectNode* button) {
             YoxiValuePath path;
             YoxiValuePathFromRef(&path, p, shim::refOf(button));
             // 7 is the id given to the button below, so SetFocus finds it and reports to the
             // game.
             const CallValue id = numberArg(7);
             YoxiPlayerCallMethodRS(p, nullptr, &path,
                                    YoxiPlayerCreateFastNameUTF8(p, "SetFocus", -1), 1, &id);
         }},
        {"a function call",
         [](YoxiPlayer* p, shim::YoxiObjectNode*) {
             const CallValue id = numberArg(7);
             YoxiPlayerCallFunctionRS(p, nullptr, YoxiPlayerCreateFastNameUTF8(p, "SetFocus", -1),
                                      1, &id);
         }},
        {"the game setting the focus",
         [](YoxiPlayer* p, shim::YoxiObjectNode* button) { YoxiPlayerSetFocusRS(p, button); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The count is taken before the player exists, so it must be reached again once the whole
        // tree is gone.
        const std::size_t before = shim::liveNodeCount();
        YoxiPlayer* p = YoxiPlayerCreateFromFileAndPlay("destroyed-inside.swf");
        // Weak pointers watch the two nodes without keeping them alive.
        std::weak_ptr<shim::YoxiObjectNode> watchedRoot, watchedButton;
        {
            NodeRef button = p->root->findOrCreateChild(u"Button");
            button->propertyEntry(u"id") = NodeValue::fromNumber(7);
            // The button now holds itself and, through "owner", the root that holds it. With such
            // cycles the reference counts never reach zero by themselves, so the release has to
            // break them.
            button->propertyEntry(u"self") = NodeValue::fromObject(button);
            button->propertyEntry(u"owner") = NodeValue::fromObject(p->root);
            watchedRoot = p->root;
            watchedButton = button;
            // The key press needs a focus to press.
            if (std::string(c.call) == "a key press") shim::setFocus(p, button, true);
            // Only the library holds the tree while the call runs.
            shim::YoxiObjectNode* const address = button.get();
            button.reset();
            Recorder destroyer;
            // The callback destroys the player while the library is still working on its tree, so
            // the nodes must last until the outer call has returned.
            destroyer.onCall = [](YoxiPlayer* who, const GameCallRecord*) {
                YoxiPlayerDestroy(who);
            };
            YoxiSetAS3ExternalFunctionCallbackUTF16(&Recorder::callback, &destroyer);
            c.run(p, address);
            // The recorder ends with this block, so it must be uninstalled first.
            YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, nullptr);
            // One call proves that the player was destroyed from inside the callback. Without it
            // the checks below would say nothing about this case.
            EXPECT_EQ(destroyer.calls.size(), 1u);
        }
        // The pointer is dangling here and may only be used to ask whether the player is still
        // registered.
        EXPECT_FALSE(shim::isLivePlayer(p));
        // An expired weak pointer shows that the node was really destroyed and not merely detached
        // from the tree.
        EXPECT_TRUE(watchedRoot.expired());
        EXPECT_TRUE(watchedButton.expired());
        EXPECT_EQ(shim::liveNodeCount(), before);
        // Nothing may remain on hold for a later call to release: the tree goes before the outer
        // call returns.
        EXPECT_EQ(shim::heldTreeCount(), 0u);
    }
}

}  // namespace
