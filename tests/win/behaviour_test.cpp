// Movie behaviour through the real DLL, played on the example game the way a
// game plays it: a callback installed with the game's own record decoding,
// buttons given ids and labels by method calls, key events built with
// YoxiMakeEventKey and dispatched, intro scenes ticked to their end.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "example_game_fixture.h"

namespace exampletest {
namespace {

// The example game as it ships: no input settings, no method aliases.
const testing::Environment* const kExampleGame =
    testing::AddGlobalTestEnvironment(new ExampleGame({}));

TEST_F(BehaviourThroughDll, KeysMoveTheFocusThroughTheMainMenuAndPress) {
    YoxiPlayer* menu = open(g_mainMenu);
    wintest::LogTail log;
    initMainMenu(menu);

    // The first key focuses the first button, then follows its down link.
    EXPECT_EQ(key(menu, VK_DOWN), 1);
    ASSERT_EQ(callNames(), (std::vector<std::string>{"handleFocusChange", "handleFocusChange"}));
    EXPECT_EQ(g_game.calls[0].args[0], 1.0);
    EXPECT_EQ(g_game.calls[1].args[0], 2.0);
    EXPECT_EQ(g_game.calls[1].count, 2);
    EXPECT_EQ(g_game.calls[1].player, menu);
    EXPECT_TRUE(g_game.calls[1].wellFormed);
    // The focus shows in the tree: frame 2 and "__focused" on the focused button.
    EXPECT_EQ(readNumber(menu, "OptionsButton", "currentFrame"), 2.0);
    EXPECT_EQ(readNumber(menu, "PlayButton", "currentFrame"), 1.0);
    const YoxiValuePath options = pathTo(menu, "OptionsButton");
    // Starts at -1 so that a value left unwritten fails the check, as 0 or 1 might not.
    int32_t focused = -1;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetBooleanRS)(&options, nullptr, "__focused", &focused), 0);
    EXPECT_EQ(focused, 1);

    // Only the recorded calls are cleared; the log tail keeps its lines, which matters for the
    // emit count further down.
    g_game.calls.clear();
    EXPECT_EQ(key(menu, VK_RETURN), 1);
    EXPECT_EQ(key(menu, VK_UP), 1);     // link: back to Play
    EXPECT_EQ(key(menu, VK_UP), 1);     // link: wraps to Quit
    EXPECT_EQ(key(menu, VK_RIGHT), 1);  // no link: the spatial search finds the news panel
    EXPECT_EQ(key(menu, VK_RIGHT), 0);  // nothing further right
    EXPECT_EQ(key(menu, VK_SPACE), 1);
    EXPECT_EQ(key(menu, 'A'), 0);
    ASSERT_EQ(callNames(),
              (std::vector<std::string>{"handlePress", "handleFocusChange", "handleFocusChange",
                                        "handleFocusChange", "handlePress"}));
    // Ids per callback, starting with the focus on Options: Enter presses 2, Up goes to 1, Up
    // wraps to 4, Right reaches 5, Space presses 5. The second Right and the 'A' send nothing, so
    // seven keys give five calls.
    const double expectedFirst[] = {2, 1, 4, 5, 5};
    for (std::size_t i = 0; i < g_game.calls.size(); ++i) {
        EXPECT_EQ(g_game.calls[i].args[0], expectedFirst[i]) << i;
        EXPECT_EQ(g_game.calls[i].args[1], 0.0) << i;
        EXPECT_TRUE(g_game.calls[i].wellFormed) << i;
    }

    const auto lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "Init MainMenu node='PlayButton' id=1 label='PlayButton'"));
    EXPECT_TRUE(hasLine(lines, "dispatch MainMenu key=40 focus='PlayButton' id=1"));
    EXPECT_TRUE(hasLine(lines, "dispatch MainMenu key=13 focus='OptionsButton' id=2"));
    // The number in brackets is the argument count, not the button id: handleAnimationEnd is
    // logged with 0, and a press in the options list, whose first argument is 7, also with 2.
    EXPECT_TRUE(hasLine(lines, "emit handlePress(2) -> game [MainMenu]"));
    // Two from the first Down key, which both focused and moved, plus the five calls after the
    // clear.
    EXPECT_EQ(countPrefix(lines, "emit "), 7);
    // Each emit line follows its dispatch line.
    EXPECT_LT(lineIndex(lines, "dispatch MainMenu key=13 focus='OptionsButton' id=2"),
              lineIndex(lines, "emit handlePress(2) -> game [MainMenu]"));
}

// The main menu's Play button links down to the Options button. A link to a
// node that does not show or is disabled would put the focus off the screen,
// so the key goes on with the spatial search: the Credits button below.
TEST_F(BehaviourThroughDll, LinksToHiddenOrDisabledNodesFallThroughToTheSpatialSearch) {
    struct Step {
        const char* method;
        std::vector<Arg> args;
    };
    const struct {
        const char* what;
        std::vector<Step> onOptions;  // the game's calls on the linked button
        double expectedId;
    } cases[] = {
        {"linked node shown and enabled", {}, 2},
        {"linked node hidden", {{"HideButton", {}}}, 3},
        {"linked node disabled", {{"EnableButton", {boolean(0)}}}, 3},
        {"linked node enabled again",
         {{"EnableButton", {boolean(0)}}, {"EnableButton", {boolean(1)}}},
         2},
        {"linked node shown again", {{"HideButton", {}}, {"ShowButton", {}}}, 2},
    };
    for (const auto& c : cases) {
        YoxiPlayer* menu = open(g_mainMenu);
        initMainMenu(menu);
        for (const Step& step : c.onOptions) call(menu, "OptionsButton", step.method, step.args);
        call(menu, "PlayButton", "SetFocus", {number(1)});
        g_game.calls.clear();
        EXPECT_EQ(key(menu, VK_DOWN), 1) << c.what;
        ASSERT_EQ(callNames(), std::vector<std::string>{"handleFocusChange"}) << c.what;
        EXPECT_EQ(g_game.calls[0].args[0], c.expectedId) << c.what;
    }
}

// Without uiassets/input.tsv the game's mouse events do nothing, whatever
// kinds it passes.
TEST_F(BehaviourThroughDll, WithoutInputSettingsMouseEventsDoNothing) {
    YoxiPlayer* menu = open(g_mainMenu);
    initMainMenu(menu);
    InputEventRecord events[8];
    YOXI_ENTRY(YoxiMakeEventMouseMove)(&events[0], 500, 260);  // over the Play button
    for (int32_t kind = 1; kind <= 5; ++kind) {
        YOXI_ENTRY(YoxiMakeEventMouseButton)(&events[kind], kind);
    }
    YOXI_ENTRY(YoxiMakeEventMouseWheel)(&events[6], -120);
    YOXI_ENTRY(YoxiMakeEventMouseLeave)(&events[7]);
    for (const auto& event : events) {
        EXPECT_EQ(YOXI_ENTRY(YoxiPlayerDispatchEventRS)(menu, &event, nullptr), 0) << event.type;
    }
    EXPECT_TRUE(g_game.calls.empty());
    void* focused = reinterpret_cast<void*>(1);
    YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(menu, &focused, nullptr, 0, nullptr);
    EXPECT_EQ(focused, nullptr);
}

// The example options menu names the game's own title method with an M line.
TEST_F(BehaviourThroughDll, TheExampleGamesOwnMethodName) {
    YoxiPlayer* options = open(g_optionsMenu);
    wintest::LogTail log;
    EXPECT_EQ(call(options, "TitleLabel", "setTitle", {utf8("Sound")}), 0);
    EXPECT_EQ(readText(pathTo(options, "TitleLabel"), "label"), u"Sound");
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"call OptionsMenu.setTitle(1 args) [alias of SetLabel]"});
    // Only in that scene: the main menu has no such line.
    YoxiPlayer* menu = open(g_mainMenu);
    EXPECT_EQ(call(menu, "TitleLabel", "setTitle", {utf8("Sound")}), 0);
    EXPECT_EQ(readText(pathTo(menu, "TitleLabel"), "label"), u"Main Menu");
}

TEST_F(BehaviourThroughDll, FocusableObjectsAndSetFocusWithTheGamesHandles) {
    YoxiPlayer* menu = open(g_mainMenu);
    initMainMenu(menu);
    FocusableItem items[8];
    // A non-null start value, so that reading null afterwards proves the library wrote it.
    void* focused = reinterpret_cast<void*>(1);
    int32_t count = 0;
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(menu, &focused, items, 8, &count), 1);
    EXPECT_EQ(focused, nullptr);
    ASSERT_EQ(count, 5);
    // Read by byte offset to pin the layout: items are 24 bytes apart, with left, top, right and
    // bottom as floats from offset 8. PlayButton's right edge is 480 + 200 = 680 and its bottom
    // 250 + 40 = 290; the fifth item's left is at 4 * 24 + 8 = 104.
    const auto* raw = reinterpret_cast<const unsigned char*>(items);
    // PlayButton at (480, 250), 200 x 40; NewsButton (the fifth) at (920, 290).
    EXPECT_EQ(at<float>(raw, 8), 480.0f);
    EXPECT_EQ(at<float>(raw, 12), 250.0f);
    EXPECT_EQ(at<float>(raw, 16), 680.0f);
    EXPECT_EQ(at<float>(raw, 20), 290.0f);
    EXPECT_EQ(at<float>(raw, 4 * 24 + 8), 920.0f);

    // items[3] is the quit button, id 4. Of all the SetFocus calls in this test, this is the one
    // that may produce a callback.
    YOXI_ENTRY(YoxiPlayerSetFocusRS)(menu, items[3].node);
    YOXI_ENTRY(YoxiPlayerSetFocusRS)(menu, items[3].node);  // already focused: nothing
    int garbage = 0;
    YOXI_ENTRY(YoxiPlayerSetFocusRS)(menu, &garbage);  // not a node: ignored
    YoxiPlayer* other = open(g_mainMenu);
    FocusableItem otherItems[1];
    YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(other, nullptr, otherItems, 1, &count);
    ASSERT_EQ(count, 0);  // the other menu's buttons have no ids yet
    call(other, "PlayButton", "Init", {utf8("x"), number(1)});
    YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(other, nullptr, otherItems, 1, &count);
    YOXI_ENTRY(YoxiPlayerSetFocusRS)(menu, otherItems[0].node);  // another player's node: ignored
    // With room for 0 items the call still succeeds and reports the focused node. The count is the
    // number of items written, hence 0 although five are focusable.
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(menu, &focused, items, 0, &count), 1);
    EXPECT_EQ(focused, items[3].node);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(callNames(), std::vector<std::string>{"handleFocusChange"});
    EXPECT_EQ(g_game.calls[0].args[0], 4.0);
    // A null node clears the focus, and does so silently: the number of calls is still 1
    // afterwards.
    YOXI_ENTRY(YoxiPlayerSetFocusRS)(menu, nullptr);
    YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(menu, &focused, nullptr, 0, nullptr);
    EXPECT_EQ(focused, nullptr);
    EXPECT_EQ(g_game.calls.size(), 1u);

    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerHasFocusedEditableTextfield)(menu), 0);
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerCopyUTF8)(menu), -1);
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerCopyUTF16)(menu), -1);
}

TEST_F(BehaviourThroughDll, OptionsListItemsArePressedWithTheListsId) {
    YoxiPlayer* options = open(g_optionsMenu);
    wintest::LogTail log;
    // The list carries id 7 but does not take the focus itself.
    call(options, "OptionsList", "Init", {utf8("list"), number(7)});
    call(options, "OptionsList", "EnableButton", {boolean(0)});
    call(options, "BackButton", "Init", {utf8("Back"), number(9)});
    // The zero unit in the middle shows that the length of 5 is honoured; the array has no
    // terminator.
    const uint16_t volume[] = {'V', 'o', 'l', 0, 'X'};
    call(options, "OptionsList", "addNewItem", {utf16(volume, 5), number(20)});
    call(options, "OptionsList", "addNewItem", {utf8("Music"), number(21)});
    call(options, "OptionsList", "addNewItem", {boolean(1)});
    // The index counts from 0, so this focuses "Music" and reports its id 21. The press that
    // follows sends the list's id 7 first and the item's id 21 second.
    call(options, "OptionsList", "HighlightItem", {number(1)});
    EXPECT_EQ(key(options, VK_RETURN), 1);
    ASSERT_EQ(callNames(), (std::vector<std::string>{"handleFocusChange", "handlePress"}));
    EXPECT_EQ(g_game.calls[0].args[0], 21.0);
    EXPECT_EQ(g_game.calls[1].args[0], 7.0);
    EXPECT_EQ(g_game.calls[1].args[1], 21.0);

    // Item labels and names as the game reads them back.
    YoxiValuePath list = pathTo(options, "OptionsList");
    YoxiValuePath item;
    YOXI_ENTRY(YoxiValuePathMakeNameRef)(&item, &list, "__item0");
    EXPECT_EQ(readText(item, "label"), std::u16string(u"Vol\0X", 5));
    YOXI_ENTRY(YoxiValuePathMakeNameRef)(&item, &list, "__item2");
    EXPECT_EQ(readText(item, "label"), u"true");
    double y = 0;
    YOXI_ENTRY(YoxiValueGetF64RS)(&item, nullptr, "y", &y);
    EXPECT_EQ(y, 88.0);

    // Removing the focused item drops the focus without a callback; the next
    // key starts again at the first focusable item.
    g_game.calls.clear();
    // The index 1.7 is cut to 1, the focused item. Rounding to 2 would remove the third item
    // instead and leave the focus in place.
    call(options, "OptionsList", "RemoveItem", {number(1.7)});
    void* focused = reinterpret_cast<void*>(1);
    YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(options, &focused, nullptr, 0, nullptr);
    EXPECT_EQ(focused, nullptr);
    EXPECT_TRUE(g_game.calls.empty());
    // One key, two calls: the focus goes to the remaining first item, id 20, and the same key then
    // presses it, sending 7 and 20.
    EXPECT_EQ(key(options, VK_SPACE), 1);
    ASSERT_EQ(callNames(), (std::vector<std::string>{"handleFocusChange", "handlePress"}));
    EXPECT_EQ(g_game.calls[1].args[0], 7.0);
    EXPECT_EQ(g_game.calls[1].args[1], 20.0);
    call(options, "OptionsList", "removeAllItems");
    g_game.calls.clear();
    // The return value speaks for the move alone: the back button gains the focus and its callback
    // is sent, yet the key reports 0 because Down leads nowhere from there.
    EXPECT_EQ(key(options, VK_DOWN), 0);  // first focus: the back button; nothing below it
    ASSERT_EQ(g_game.calls.size(), 1u);
    EXPECT_EQ(g_game.calls[0].args[0], 9.0);
    EXPECT_TRUE(hasLine(log.lines(), "emit handlePress(2) -> game [OptionsMenu]"));
}

TEST_F(BehaviourThroughDll, ArgumentsOfEveryTypeCode) {
    YoxiPlayer* options = open(g_optionsMenu);
    const YoxiValuePath title = pathTo(options, "TitleLabel");
    const uint16_t zeros[] = {'a', 0, 0, 'b'};
    // Init takes label, id and checked in that order, and each row shows how they convert: the
    // text "0x10" becomes id 16, boolean 1 becomes id 1, and number 2 becomes checked 1. A third
    // argument that is absent leaves checked alone, while one that is null or of an unknown code
    // writes 0.
    const struct {
        const char* what;
        std::vector<Arg> args;
        std::u16string label;
        double id;
        int32_t checked;  // -1: not written
    } cases[] = {
        {"number label, boolean id, number check", {number(3), boolean(1), number(2)}, u"3", 1, 1},
        {"UTF-8 label, text id",
         {utf8("Tr\xC3\xA4ger"), utf8("0x10"), boolean(0)},
         u"Tr\u00e4ger",
         16,
         0},
        {"UTF-16 label with zero units",
         {utf16(zeros, 4), number(2.5)},
         std::u16string(u"a\0\0b", 4),
         2.5,
         -1},
        {"negative UTF-16 length", {utf16(zeros, -3), number(1)}, u"", 1, -1},
        {"null texts", {utf8(nullptr), number(4), utf16(nullptr, 3)}, u"", 4, 0},
        {"unknown codes", {unknown(2), unknown(99), unknown(7)}, u"", 0, 0},
        {"boolean label", {boolean(-1), number(-0.0)}, u"true", 0, -1},
    };
    for (const auto& c : cases) {
        const YoxiValuePath path = pathTo(options, "TitleLabel");
        // Resets checked to a text before each case. If Init leaves it alone it still reads as
        // type 6, a text; if Init writes it, it becomes type 3, a boolean.
        YOXI_ENTRY(YoxiValueSetStringUTF8RS)(&path, nullptr, "checked", "unset", -1);
        EXPECT_EQ(call(options, "TitleLabel", "Init", c.args), 0) << c.what;
        EXPECT_EQ(readText(title, "label"), c.label) << c.what;
        EXPECT_EQ(readNumber(options, "TitleLabel", "id"), c.id) << c.what;
        int32_t type = 0, checked = -5;
        YOXI_ENTRY(YoxiValueGetTypeRS)(&title, nullptr, "checked", &type);
        if (c.checked < 0) {
            EXPECT_EQ(type, 6) << c.what;  // untouched
        } else {
            EXPECT_EQ(type, 3) << c.what;
            YOXI_ENTRY(YoxiValueGetBooleanRS)(&title, nullptr, "checked", &checked);
            EXPECT_EQ(checked, c.checked) << c.what;
        }
    }

    // A null argument array reads every argument as missing; a negative count is 0.
    EXPECT_EQ(
        YOXI_ENTRY(YoxiPlayerCallMethodRS)(options, nullptr, &title, fast("Init"), 3, nullptr), 0);
    // The last case left the label "true" and checked as a text, so both changes are visible here.
    // With a count of 3 and no array the third argument still counts as given, so checked is
    // written as 0.
    EXPECT_EQ(readText(title, "label"), u"");
    int32_t checked = -5;
    YOXI_ENTRY(YoxiValueGetBooleanRS)(&title, nullptr, "checked", &checked);
    EXPECT_EQ(checked, 0);
    // A false argument passed with count -1. If ShowTitle read it, the title would stay hidden, so
    // the visible value of 1 shows that it was ignored; Hide comes first to make the showing a
    // real change.
    const Arg hidden = boolean(0);
    call(options, "TitleLabel", "Hide");
    YOXI_ENTRY(YoxiPlayerCallMethodRS)
    (options, nullptr, &title, fast("ShowTitle"), -1, reinterpret_cast<const CallValue*>(&hidden));
    int32_t visible = -5;
    YOXI_ENTRY(YoxiValueGetBooleanRS)(&title, nullptr, "visible", &visible);
    EXPECT_EQ(visible, 1);  // no argument: shown

    // The result record: 32 bytes, cleared to undefined, also without a player.
    Arg result(0x55);
    // Filled with a non-zero pattern so that each byte the library fails to clear is noticed. The
    // null player gives status 501, but the result must be written all the same.
    std::memset(result.bytes, 0x55, 32);
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerCallFunctionRS)(
                  nullptr, reinterpret_cast<CallValue*>(result.bytes), fast("Show"), 0, nullptr),
              501);
    EXPECT_EQ(at<int32_t>(result.bytes, 0), 1);
    for (int i = 4; i < 32; ++i) EXPECT_EQ(result.bytes[i], 0) << i;
    std::memset(result.bytes, 0x55, 32);
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerCallMethodRS)(
                  options, reinterpret_cast<CallValue*>(result.bytes), &title, fast("SetLabel"), 1,
                  reinterpret_cast<const CallValue*>(&hidden)),
              0);
    EXPECT_EQ(at<int32_t>(result.bytes, 0), 1);
    EXPECT_EQ(at<uint64_t>(result.bytes, 16), 0u);
    EXPECT_EQ(readText(title, "label"), u"false");
}

TEST_F(BehaviourThroughDll, IntroReportsTheEndOfItsAnimationOnTheNinetiethTick) {
    YoxiPlayer* intro = open(g_introLogo);
    YoxiPlayer* menu = open(g_mainMenu);
    std::vector<int32_t> tickAtCall;
    // Reads the tick count from inside the callback. The value 90 shows that the running tick is
    // already counted when the call is sent.
    g_game.hook = [&](YoxiPlayer* p, const unsigned char*) {
        tickAtCall.push_back(YOXI_ENTRY(YoxiPlayerProperties)(p)->tickCount);
    };
    wintest::LogTail log;
    // Ticks 30 times past the end to show that the call is not repeated, with a menu ticking
    // alongside that must send nothing.
    for (int i = 0; i < 120; ++i) {
        YOXI_ENTRY(YoxiPlayerTickRS)(intro);
        YOXI_ENTRY(YoxiPlayerTickRS)(menu);
    }
    ASSERT_EQ(callNames(), std::vector<std::string>{"handleAnimationEnd"});
    EXPECT_EQ(g_game.calls[0].player, intro);
    EXPECT_EQ(g_game.calls[0].count, 0);
    EXPECT_TRUE(g_game.calls[0].wellFormed);
    EXPECT_EQ(tickAtCall, std::vector<int32_t>{90});
    const auto lines = log.lines();
    EXPECT_EQ(lines, std::vector<std::string>{"emit handleAnimationEnd(0) -> game [IntroLogo]"});

    // Without a callback nothing is sent and nothing logged.
    YOXI_ENTRY(YoxiSetAS3ExternalFunctionCallbackUTF16)(nullptr, &g_game);
    YoxiPlayer* second = open(g_introLogo);
    // The buttons get their ids so that the two keys below would emit if a callback were
    // installed. This comes before the quiet log tail begins.
    initMainMenu(menu);
    wintest::LogTail quiet;
    for (int i = 0; i < 95; ++i) YOXI_ENTRY(YoxiPlayerTickRS)(second);
    key(menu, VK_DOWN);
    key(menu, VK_RETURN);
    // The one call left from the first half; 95 ticks would have carried the second intro past its
    // end.
    EXPECT_EQ(g_game.calls.size(), 1u);
    EXPECT_EQ(countPrefix(quiet.lines(), "emit "), 0);
}

// The game calls back into the library from its callback: method calls,
// value writes and focus changes, which emit again; and it may destroy the
// player whose event it is handling.
TEST_F(BehaviourThroughDll, TheCallbackMayCallBackIntoTheLibrary) {
    YoxiPlayer* menu = open(g_mainMenu);
    initMainMenu(menu);
    FocusableItem items[5];
    int32_t count = 0;
    YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(menu, nullptr, items, 5, &count);
    ASSERT_EQ(count, 5);

    std::vector<std::string> ownNameAfterNested;
    g_game.hook = [&](YoxiPlayer* p, const unsigned char* record) {
        const GameCall mine = decode(p, record);
        // The focus change made below arrives through this same hook. Returning here keeps the
        // nested call from repeating the work.
        if (mine.name != "handlePress") return;
        // Relabel the pressed button, move it, and focus the quit button.
        call(p, "OptionsButton", "SetLabel", {utf8("Pressed")});
        const YoxiValuePath button = pathTo(p, "OptionsButton");
        YOXI_ENTRY(YoxiValueSetF64RS)(&button, nullptr, "x", 100.0);
        YOXI_ENTRY(YoxiPlayerSetFocusRS)(p, items[3].node);
        // Decodes the outer record again after the nested call, which must not have overwritten
        // the record or its name.
        ownNameAfterNested.push_back(decode(p, record).name);
    };
    YOXI_ENTRY(YoxiPlayerSetFocusRS)(menu, items[1].node);
    g_game.calls.clear();
    wintest::LogTail log;
    EXPECT_EQ(key(menu, VK_RETURN), 1);
    // Calls are recorded on entry, so the press comes first. The log has the opposite order,
    // because a call's line is written only after its callback has returned.
    ASSERT_EQ(callNames(), (std::vector<std::string>{"handlePress", "handleFocusChange"}));
    EXPECT_EQ(ownNameAfterNested, std::vector<std::string>{"handlePress"});
    EXPECT_EQ(readText(pathTo(menu, "OptionsButton"), "label"), u"Pressed");
    EXPECT_EQ(readNumber(menu, "OptionsButton", "x"), 100.0);
    const auto lines = log.lines();
    // The nested call's line comes first; each line names its own call.
    EXPECT_EQ(lines.back(), "emit handlePress(2) -> game [MainMenu]");
    EXPECT_EQ(lines[lines.size() - 2], "emit handleFocusChange(2) -> game [MainMenu]");

    // The game destroys the player on the press and opens another menu.
    YoxiPlayer* replacement = nullptr;
    g_game.hook = [&](YoxiPlayer* p, const unsigned char* record) {
        if (decode(p, record).name != "handlePress") return;
        YOXI_ENTRY(YoxiPlayerDestroy)(p);
        // Must follow the destroy and precede open: forget clears every entry with this address,
        // and the new player could be given the same one.
        forget(p);
        replacement = open(g_mainMenu);
    };
    wintest::LogTail afterDestroy;
    // The key still reports 1 although its player was destroyed during the press, and the final
    // emit line still names the scene, so neither may depend on the dead player.
    EXPECT_EQ(key(menu, VK_SPACE), 1);
    ASSERT_NE(replacement, nullptr);
    const auto destroyLines = afterDestroy.lines();
    EXPECT_EQ(destroyLines.back(), "emit handlePress(2) -> game [MainMenu]");
    EXPECT_TRUE(hasLine(destroyLines, "player destroy: MainMenu"));
    // The new player works and starts without focus.
    g_game.hook = nullptr;
    g_game.calls.clear();
    initMainMenu(replacement);
    EXPECT_EQ(key(replacement, VK_RETURN), 1);
    EXPECT_EQ(callNames(), (std::vector<std::string>{"handleFocusChange", "handlePress"}));
}

}  // namespace
}  // namespace exampletest
