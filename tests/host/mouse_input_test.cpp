// The mouse for games that switch it on: hover, press and release, the
// wheel over lists, leaving the movie, the display's scale of the stage, and
// the input settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviour_fixture.h"
#include "focus.h"
#include "game_input_file.h"
#include "mouse_input.h"

namespace {

using behaviourtest::BehaviourTest;
using shim::NodeRef;

// The two kinds must differ, because a press and a release are built by the same call and only
// this number tells them apart.
constexpr std::int32_t kDown = 3;  // the game's own button kinds
constexpr std::int32_t kUp = 4;

// One event of a script: m(ove) x y, d(own), u(p), w(heel) delta, l(eave).
struct Event {
    char kind;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t result = 0;  // what dispatch answers
};

// Each test gets a fresh stage with a known layout, so the coordinates in the tests can be checked
// by hand: Play covers x 100 to 299 and y 100 to 139, Quit the same x and y 200 to 239, and the
// list starts at 400, 100. Moving or resizing a control here changes what the events below hit.
class MouseTest : public BehaviourTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, as the lines after it write through the player and add
        // to the root.
        BehaviourTest::SetUp();
        player->input.mouse = true;
        player->input.hasButtonDown = true;
        player->input.buttonDown = kDown;
        player->input.hasButtonUp = true;
        player->input.buttonUp = kUp;
        // Stage and display have the same size, so the scale is 1 and the points in the event
        // scripts are stage points as they stand.
        player->stageWidth = 1280;
        player->stageHeight = 720;
        player->displayWidth = 1280;
        player->displayHeight = 720;
        // Two buttons (200 x 40 each) and a list with id 7 whose first item
        // lies over the list's own rectangle.
        child(root, u"Play", 100, 100, 1);
        child(root, u"Quit", 100, 200, 2);
        list = child(root, u"List", 400, 100, 7);
        for (int i = 0; i < 3; ++i) call(list, "addNewItem", {behaviourtest::numberArg(20 + i)});
        // Items: ids 0..2 from their places, y = 0, 44, 88 under the list.
    }

    // Only a move carries a position. Press, release and wheel events act at the place the last
    // move left, so a script has to move before it can click a control.
    std::int32_t send(const Event& e) {
        InputEventRecord event;
        switch (e.kind) {
            case 'm': YoxiMakeEventMouseMove(&event, e.a, e.b); break;
            case 'd': YoxiMakeEventMouseButton(&event, kDown); break;
            case 'u': YoxiMakeEventMouseButton(&event, kUp); break;
            case 'w': YoxiMakeEventMouseWheel(&event, e.a); break;
            case 'l': YoxiMakeEventMouseLeave(&event); break;
            default: ADD_FAILURE() << e.kind;
        }
        return YoxiPlayerDispatchEventRS(player, &event, nullptr);
    }

    // The calls the game received, as "name a0 a1".
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        for (const auto& c : recorder.calls) {
            // The casts cut the arguments to whole numbers, so the expected text is "handlePress 7
            // 1" with no decimals, and a fraction in an argument would not show.
            out.push_back(c.name + " " + std::to_string(static_cast<int>(c.a0)) + " " +
                          std::to_string(static_cast<int>(c.a1)));
        }
        return out;
    }

    NodeRef list;
};

// These helpers put the expected answer beside the event, so a table row reads as a script with
// its answers. Unused numbers stay 0, and leaving has no parameter because its expected answer is
// 0 in every script.
Event move(std::int32_t x, std::int32_t y, std::int32_t result) { return {'m', x, y, result}; }
Event down(std::int32_t result) { return {'d', 0, 0, result}; }
Event up(std::int32_t result) { return {'u', 0, 0, result}; }
Event wheel(std::int32_t delta, std::int32_t result) { return {'w', delta, 0, result}; }
Event leave() { return {'l', 0, 0, 0}; }

// Each row is played on the same player and checked twice: the answer to every event, and the full
// list of calls in order, so one call too many also fails. An answer of 1 need not mean a call: a
// press on a button answers 1 and emits nothing until the release.
TEST_F(MouseTest, ScriptsOfEvents) {
    const struct Case {
        const char* what;
        bool hover;
        // For example, a move to 450, 150 lies 50 below the list's top, inside the item that
        // starts at 44, so item 1 takes the focus. A click there reports 7 1, the list's id and
        // the item's index, while a click on Play reports 1 0. For the wheel only the sign of the
        // delta counts: -120 and -1 both go one item down, and a step past either end answers 0.
        std::vector<Event> events;
        std::vector<std::string> calls;
    } cases[] = {
        {"a move over a button focuses it; again over it changes nothing",
         true,
         {move(150, 110, 1), move(160, 120, 0)},
         {"handleFocusChange 1 0"}},
        {"a move over no control changes nothing and gives no first focus",
         true,
         {move(5, 5, 0), move(300, 100, 0)},
         {}},
        {"the bottom and right edges are outside",
         true,
         {move(300, 120, 0), move(150, 140, 0)},
         {}},
        {"press and release on a button press it; the press alone emits nothing",
         true,
         {move(150, 110, 1), down(1), up(1)},
         {"handleFocusChange 1 0", "handlePress 1 0"}},
        {"a list item is pressed with its list's id; it lies over the list",
         true,
         {move(450, 150, 1), down(1), up(1)},
         {"handleFocusChange 1 0", "handlePress 7 1"}},
        {"a release over another control does nothing",
         true,
         {move(150, 110, 1), down(1), move(150, 210, 1), up(0)},
         {"handleFocusChange 1 0", "handleFocusChange 2 0"}},
        {"a release over nothing does nothing",
         true,
         {move(150, 110, 1), down(1), move(5, 5, 0), up(0)},
         {"handleFocusChange 1 0"}},
        {"a release without a press does nothing",
         true,
         {move(150, 110, 1), up(0)},
         {"handleFocusChange 1 0"}},
        {"a press over nothing does not click what is under the release",
         true,
         {move(5, 5, 0), down(0), move(150, 110, 1), up(0)},
         {"handleFocusChange 1 0"}},
        {"leaving ends the hover: a release after it does nothing",
         true,
         {move(150, 110, 1), down(1), leave(), up(0)},
         {"handleFocusChange 1 0"}},
        {"without hover a move focuses nothing, a click still presses",
         false,
         {move(150, 110, 0), down(1), up(1)},
         {"handlePress 1 0"}},
        {"the wheel over a list steps down and up its items",
         true,
         {move(450, 100, 1), wheel(-120, 1), wheel(-120, 1), wheel(-120, 0), wheel(120, 1)},
         {"handleFocusChange 0 0", "handleFocusChange 1 0", "handleFocusChange 2 0",
          "handleFocusChange 1 0"}},
        {"the wheel over the list's own rectangle enters at the first or last item",
         false,
         {move(450, 100, 0), wheel(120, 1)},
         {"handleFocusChange 2 0"}},
        {"the wheel while an item has the focus, the mouse elsewhere",
         true,
         {move(450, 150, 1), move(5, 5, 0), wheel(-1, 1), wheel(1, 1), wheel(1, 1), wheel(1, 0)},
         {"handleFocusChange 1 0", "handleFocusChange 2 0", "handleFocusChange 1 0",
          "handleFocusChange 0 0"}},
        {"the wheel away from lists with a button focused does nothing",
         true,
         {move(150, 110, 1), wheel(-120, 0), wheel(120, 0)},
         {"handleFocusChange 1 0"}},
        {"a wheel of 0 does nothing",
         true,
         {move(450, 150, 1), wheel(0, 0)},
         {"handleFocusChange 1 0"}},
    };
    for (const Case& c : cases) {
        // Focus and pointer state outlive a script, so both are reset; otherwise a press or hover
        // from the row before could change this one. The recorder is cleared last so that no call
        // made during the reset counts towards the row.
        shim::setFocus(player, nullptr, false);
        player->pointer = shim::PointerState();
        player->input.hover = c.hover;
        recorder.calls.clear();
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(send(c.events[i]), c.events[i].result) << c.what << ", event " << i;
        }
        EXPECT_EQ(received(), c.calls) << c.what;
    }
}

// The mapping and the hit test are called directly, without events. Each axis scales by stage size
// over display size: with a display of 2560 x 1440, pixel 300, 220 becomes 300 * 1280 / 2560 = 150
// and 220 * 720 / 1440 = 110, which is inside Play. The axes are independent, so a stage width of
// 0 leaves x at 150 while y 220 is still halved to 110.
TEST_F(MouseTest, DisplayPixelsAreMappedToTheStage) {
    const struct {
        const char* what;
        std::int32_t displayW, displayH, stageW, stageH;
        std::int32_t x, y;
        const char16_t* expected;  // null: nothing under the point
    } cases[] = {
        {"display twice the stage", 2560, 1440, 1280, 720, 300, 220, u"Play"},
        {"display twice the stage, below Play", 2560, 1440, 1280, 720, 300, 420, u"Quit"},
        {"display twice the stage, a stage point read as pixels misses", 2560, 1440, 1280, 720, 150,
         110, nullptr},
        {"display half the stage", 640, 360, 1280, 720, 75, 55, u"Play"},
        {"stage width 0 scales by 1 on x", 2560, 1440, 0, 720, 150, 220, u"Play"},
        {"display 0 maps pixels one to one", 0, 0, 1280, 720, 150, 110, u"Play"},
    };
    for (const auto& c : cases) {
        player->displayWidth = c.displayW;
        player->displayHeight = c.displayH;
        player->stageWidth = c.stageW;
        player->stageHeight = c.stageH;
        const NodeRef node = shim::focusableNodeAt(root, shim::displayToStage(*player, c.x, c.y));
        if (c.expected == nullptr) {
            EXPECT_EQ(node, nullptr) << c.what;
        } else {
            // This must be an assertion that stops the test, since the next line reads the node's
            // name.
            ASSERT_NE(node, nullptr) << c.what;
            EXPECT_EQ(node->name, c.expected) << c.what;
        }
    }
}

TEST_F(MouseTest, HiddenAndDisabledControlsAreNotUnderTheMouse) {
    NodeRef cover = child(root, u"Cover", 100, 100, 9);  // over Play, later in drawing order
    EXPECT_EQ(shim::focusableNodeAt(root, {150, 110})->name, u"Cover");
    cover->visible = false;
    EXPECT_EQ(shim::focusableNodeAt(root, {150, 110})->name, u"Play");
    // Cover has to be visible again before it is disabled, or Play would be found because Cover is
    // hidden and the disabled state would go untested.
    cover->visible = true;
    cover->propertyEntry(u"enabled") = shim::NodeValue::fromBoolean(false);
    EXPECT_EQ(shim::focusableNodeAt(root, {150, 110})->name, u"Play");
}

TEST_F(MouseTest, WithoutTheMouseSwitchedOnEveryMouseEventDoesNothing) {
    // Fresh settings replace what the set-up switched on, which leaves the mouse off.
    player->input = shim::InputSettings();
    player->input.hasButtonDown = true;  // kinds alone do not switch it on
    player->input.buttonDown = kDown;
    for (const Event& e : {move(150, 110, 0), down(0), up(0), wheel(-120, 0), leave()}) {
        EXPECT_EQ(send(e), 0) << e.kind;
    }
    EXPECT_TRUE(recorder.calls.empty());
    // The focus is checked as well as the calls, so a focus change that the game was not told
    // about would also fail.
    EXPECT_EQ(focus(), nullptr);
}

// The game may destroy the player from inside a call that the release makes. Dispatch must then
// still answer 1 for that release without using the player again.
TEST_F(MouseTest, ACallbackThatDestroysThePlayerEndsTheClick) {
    recorder.onCall = [this](YoxiPlayer* p, const GameCallRecord*) {
        YoxiPlayerDestroy(p);
        // Clearing the pointer keeps the test from using the destroyed player and lets the check
        // at the end prove that the callback ran.
        player = nullptr;
    };
    // With hover on, the move would already report a focus change, and the callback would destroy
    // the player before the click began.
    player->input.hover = false;
    EXPECT_EQ(send(move(150, 110, 0)), 0);
    EXPECT_EQ(send(down(1)), 1);
    EXPECT_EQ(send(up(1)), 1);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"handlePress"});
}

// The empty text shows the defaults: mouse off, hover on, and no button kinds. A bad or unknown
// line leaves the setting as it was, so "hover" with an empty value stays on. Names are matched
// with their case, and a tab, not a space, parts the key from its value.
TEST(InputSettingsFile, KeysAndValues) {
    const struct {
        const char* what;
        const char* text;
        bool mouse, hover, hasDown;
        std::int32_t down;
        bool hasUp;
        std::int32_t up;
    } cases[] = {
        {"empty", "", false, true, false, 0, false, 0},
        {"everything", "mouse\ton\nbutton-down\t3\nbutton-up\t-4\nhover\toff\n", true, false, true,
         3, true, -4},
        {"CR LF, comments, blank lines", "# input\r\n\r\nmouse\ton\r\nbutton-up\t5\r\n", true, true,
         false, 0, true, 5},
        {"later lines win", "mouse\ton\nmouse\toff\nhover\toff\nhover\ton\n", false, true, false, 0,
         false, 0},
        {"unreadable values are ignored",
         "mouse\tyes\nhover\t\nbutton-down\tx3\nbutton-up\t\nbutton-down\t-\n", false, true, false,
         0, false, 0},
        {"unknown keys and lines without a value", "Mouse\ton\nmouse\nmouse on\nwheel\ton\n", false,
         true, false, 0, false, 0},
        {"a byte-order mark and a last line without a line end", "\xEF\xBB\xBFmouse\ton", true,
         true, false, 0, false, 0},
    };
    for (const auto& c : cases) {
        const shim::InputSettings s = shim::parseInputSettings(c.text);
        EXPECT_EQ(s.mouse, c.mouse) << c.what;
        EXPECT_EQ(s.hover, c.hover) << c.what;
        EXPECT_EQ(s.hasButtonDown, c.hasDown) << c.what;
        // The number is compared only when the file set one, since without that flag the kind has
        // no meaning to check.
        if (c.hasDown) {
            EXPECT_EQ(s.buttonDown, c.down) << c.what;
        }
        EXPECT_EQ(s.hasButtonUp, c.hasUp) << c.what;
        if (c.hasUp) {
            EXPECT_EQ(s.buttonUp, c.up) << c.what;
        }
    }
}

}  // namespace
