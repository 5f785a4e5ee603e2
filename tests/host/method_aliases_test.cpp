// A game's own method names: aliases of built-in methods and of properties,
// which names can be aliased, and how aliased calls are logged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "behaviour_fixture.h"
#include "method_table.h"
#include "value_conversions.h"

namespace {

using behaviourtest::BehaviourTest;
using behaviourtest::boolArg;
using behaviourtest::numberArg;
using behaviourtest::utf8Arg;
using shim::MethodTable;
using shim::NodeRef;
using shim::NodeValue;
using Refusal = shim::MethodTable::Refusal;

// Each row offers one alias to a table of its own, and the end of the test adds the same name
// twice to a single table. No player or node is involved, so this covers only which names are
// taken and what is stored for them.
TEST(MethodTable, AliasLinesTakenAndRefused) {
    const struct {
        const char16_t* gameName;
        // A plain target must match a method of the table exactly, case included. One that starts
        // with "=" names a property instead, and "=" with nothing after it is refused just like an
        // empty target.
        const char16_t* target;
        Refusal refusal;
    } cases[] = {
        {u"setLabelText", u"SetLabel", Refusal::None},
        {u"setEnabled", u"EnableButton", Refusal::None},
        {u"setAlpha", u"=alpha", Refusal::None},
        {u"setVisible", u"Show", Refusal::None},
        {u"", u"SetLabel", Refusal::EmptyName},
        // Built-in names keep their meaning, "Show..." and "Hide..." names too.
        {u"SetLabel", u"EnableButton", Refusal::BuiltinName},
        {u"ShowPanel", u"Hide", Refusal::BuiltinName},
        {u"HideAll", u"=visible", Refusal::BuiltinName},
        {u"setCaption", u"setLabel", Refusal::UnknownTarget},   // case matters
        {u"setCaption", u"ShowPanel", Refusal::UnknownTarget},  // not a method of the table
        {u"setCaption", u"=", Refusal::UnknownTarget},
        {u"setCaption", u"", Refusal::UnknownTarget},
    };
    for (const auto& c : cases) {
        // A new table for each row keeps the expected count at 0 or 1, whatever the rows before it
        // added.
        MethodTable table;
        EXPECT_EQ(table.addAlias(c.gameName, c.target), c.refusal)
            << shim::utf16ToUtf8(c.gameName) << " " << shim::utf16ToUtf8(c.target);
        // A refused alias must leave nothing behind in the table.
        EXPECT_EQ(table.aliasCount(), c.refusal == Refusal::None ? 1u : 0u);
    }
    // A later alias of a name replaces the earlier one.
    MethodTable table;
    table.addAlias(u"setThing", u"SetLabel");
    table.addAlias(u"setThing", u"=alpha");
    EXPECT_EQ(table.aliasCount(), 1u);
    // Lookup goes by the interned name, so the string passes through the shared name table first.
    const shim::MethodEntry* entry =
        table.find(shim::FastNameTable::instance().intern(u"setThing"));
    ASSERT_NE(entry, nullptr);
    // The property is stored without its "=", while the target keeps the spelling it was given,
    // which is also how the log shows it: "[alias of =alpha]".
    EXPECT_EQ(entry->property, u"alpha");
    EXPECT_EQ(entry->aliasTarget, "=alpha");
}

// Each row calls one method on a fresh node, then checks the log and one property of that node, so
// an alias has to both reach its target and be reported under the game's name.
TEST_F(BehaviourTest, AliasedCallsRunWhatTheyName) {
    auto table = std::make_shared<MethodTable>();
    table->addAlias(u"setLabelText", u"SetLabel");
    table->addAlias(u"setEnabled", u"EnableButton");
    table->addAlias(u"init", u"Init");
    table->addAlias(u"setVisible", u"Show");
    table->addAlias(u"setCaption", u"=label");
    table->addAlias(u"setAlpha", u"=alpha");
    table->addAlias(u"setScale", u"=scaleX");
    table->addAlias(u"setShown", u"=visible");
    table->addAlias(u"gotoFrame", u"=currentFrame");
    table->addAlias(u"SetLabel", u"EnableButton");  // refused: SetLabel stays itself
    player->methods = table;

    const struct {
        const char* method;
        std::vector<CallValue> args;
        // The whole log text of the call. Aliased calls are logged even when they succeed, while
        // the built-in SetLabel expects an empty log. "unhandled" after an alias means the name
        // was found but its target did not take the arguments, as with Show and two of them.
        const char* logged;
        // What the target shows afterwards, read through the value interface.
        const char16_t* property;
        // The kind counts as well as the value. Through "=label" the number 3 stays a number, but
        // "=scaleX" turns the text "2" into the number 2, "=visible" turns 0 into false, and
        // "=currentFrame" cuts 3.7 to 3 and gives 0 without an argument.
        NodeValue expected;
    } cases[] = {
        {"setLabelText",
         {utf8Arg("Play")},
         "call TestScene.setLabelText(1 args) [alias of SetLabel]\n",
         u"label",
         NodeValue::fromString(u"Play")},
        {"setEnabled",
         {boolArg(0)},
         "call TestScene.setEnabled(1 args) [alias of EnableButton]\n",
         u"enabled",
         NodeValue::fromBoolean(false)},
        {"init",
         {utf8Arg("Quit"), numberArg(4)},
         "call TestScene.init(2 args) [alias of Init]\nInit TestScene node='Target' id=4 "
         "label='Quit'\n",
         u"id",
         NodeValue::fromNumber(4)},
        {"setVisible",
         {boolArg(0)},
         "call TestScene.setVisible(1 args) [alias of Show]\n",
         u"visible",
         NodeValue::fromBoolean(false)},
        {"setVisible",
         {boolArg(0), boolArg(0)},
         "call TestScene.setVisible(2 args) [alias of Show, unhandled]\n",
         u"visible",
         NodeValue::fromBoolean(true)},
        {"setCaption",
         {numberArg(3)},
         "call TestScene.setCaption(1 args) [alias of =label]\n",
         u"label",
         NodeValue::fromNumber(3)},
        {"setAlpha",
         {numberArg(0.25)},
         "call TestScene.setAlpha(1 args) [alias of =alpha]\n",
         u"alpha",
         NodeValue::fromNumber(0.25)},
        {"setScale",
         {utf8Arg("2")},
         "call TestScene.setScale(1 args) [alias of =scaleX]\n",
         u"scaleX",
         NodeValue::fromNumber(2)},
        {"setShown",
         {numberArg(0)},
         "call TestScene.setShown(1 args) [alias of =visible]\n",
         u"visible",
         NodeValue::fromBoolean(false)},
        {"gotoFrame",
         {numberArg(3.7)},
         "call TestScene.gotoFrame(1 args) [alias of =currentFrame]\n",
         u"currentFrame",
         NodeValue::fromNumber(3)},
        {"gotoFrame",
         {},
         "call TestScene.gotoFrame(0 args) [alias of =currentFrame]\n",
         u"currentFrame",
         NodeValue::fromNumber(0)},
        // Built-in names and unknown names as without aliases.
        {"SetLabel", {utf8Arg("Back")}, "", u"label", NodeValue::fromString(u"Back")},
        {"setTitle",
         {utf8Arg("x")},
         "call TestScene.setTitle(1 args) [unhandled]\n",
         u"label",
         NodeValue()},
    };
    for (const auto& c : cases) {
        // A new node for each row brings back the defaults: the second setVisible row expects true
        // although the first one hid its node.
        root->removeAllChildren();
        NodeRef node = child(root, u"Target");
        testfiles::ProcessLogTail log;
        // Unhandled calls return 0 too, so only the log and the property tell whether anything
        // happened.
        EXPECT_EQ(call(node, c.method, c.args), 0) << c.method;
        EXPECT_EQ(log.text(), c.logged) << c.method;
        const NodeValue value = node->getProperty(c.property);
        // Compared apart from the text below, since a number and a string can display alike.
        EXPECT_EQ(value.kind, c.expected.kind) << c.method;
        EXPECT_EQ(shim::toDisplayString(value), shim::toDisplayString(c.expected)) << c.method;
    }
}

// An alias of HighlightItem moves the focus and tells the game, like the
// built-in name; the game's callback may destroy the player meanwhile.
TEST_F(BehaviourTest, AliasesThatMoveTheFocus) {
    auto table = std::make_shared<MethodTable>();
    table->addAlias(u"selectRow", u"HighlightItem");
    player->methods = table;
    NodeRef list = child(root, u"List");
    call(list, "addNewItem", {utf8Arg("a")});
    call(list, "addNewItem", {utf8Arg("b")});
    // Set only after the list is filled, so the player is destroyed during selectRow and not while
    // items are being added.
    recorder.onCall = [this](YoxiPlayer* p, const GameCallRecord*) {
        YoxiPlayerDestroy(p);
        // The pointer dangles once the player is destroyed. Clearing it also lets the test see
        // that the callback ran.
        player = nullptr;
    };
    call(list, "selectRow", {numberArg(1)});
    EXPECT_EQ(player, nullptr);
    // Stops the test here if no call was recorded, before calls[0] is read. The name is the game's
    // callback, not the alias, and the argument 1 of selectRow arrives as its first number.
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"handleFocusChange"});
    EXPECT_EQ(recorder.calls[0].a0, 1.0);
}

}  // namespace
