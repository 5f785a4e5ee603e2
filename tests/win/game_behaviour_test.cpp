// The game's own behaviour through the real DLL, on the example game with the
// files a game adds to switch it on: the mouse (uiassets/input.tsv).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_game_fixture.h"

namespace exampletest {
namespace {

// The game passes kinds 3 and 4 for a button press and release.
constexpr int32_t kButtonDown = 3;
constexpr int32_t kButtonUp = 4;

const testing::Environment* const kGame = testing::AddGlobalTestEnvironment(new ExampleGame([] {
    return GameFiles{
        {L"uiassets\\input.tsv",
         "# the game's mouse\r\nmouse\ton\r\nbutton-down\t3\r\n"
         "button-up\t4\r\n"},
    };
}));

// One mouse event of a script, as the game builds it: m(ove) x y,
// d(own), u(p), w(heel) delta, l(eave); and what dispatch answers.
struct MouseEvent {
    char kind;
    int32_t a;
    int32_t b;
    int32_t result;
};

class GameBehaviour : public BehaviourThroughDll {
protected:
    int32_t mouse(YoxiPlayer* p, const MouseEvent& e) {
        InputEventRecord event;
        switch (e.kind) {
            case 'm': YOXI_ENTRY(YoxiMakeEventMouseMove)(&event, e.a, e.b); break;
            case 'd': YOXI_ENTRY(YoxiMakeEventMouseButton)(&event, kButtonDown); break;
            case 'u': YOXI_ENTRY(YoxiMakeEventMouseButton)(&event, kButtonUp); break;
            case 'w': YOXI_ENTRY(YoxiMakeEventMouseWheel)(&event, e.a); break;
            case 'l': YOXI_ENTRY(YoxiMakeEventMouseLeave)(&event); break;
            default: ADD_FAILURE() << e.kind;
        }
        return YOXI_ENTRY(YoxiPlayerDispatchEventRS)(p, &event, nullptr);
    }
    // The calls the game received, as "name a0 a1".
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        for (const auto& c : g_game.calls) {
            out.push_back(c.name + " " + std::to_string(static_cast<int>(c.args[0])) + " " +
                          std::to_string(static_cast<int>(c.args[1])));
        }
        return out;
    }
    // The options menu's list (id 7) with three items (ids 20 to 22) at
    // (400, 180), (400, 224), (400, 268), and the back button (id 9).
    void fillOptions(YoxiPlayer* p) {
        call(p, "OptionsList", "Init", {utf8("list"), number(7)});
        call(p, "BackButton", "Init", {utf8("Back"), number(9)});
        const char* labels[] = {"Volume", "Music", "Subtitles"};
        for (int i = 0; i < 3; ++i) {
            call(p, "OptionsList", "addNewItem", {utf8(labels[i]), number(20 + i)});
        }
    }
};

MouseEvent move(int32_t x, int32_t y, int32_t result) { return {'m', x, y, result}; }
MouseEvent down(int32_t result) { return {'d', 0, 0, result}; }
MouseEvent up(int32_t result) { return {'u', 0, 0, result}; }
MouseEvent wheel(int32_t delta, int32_t result) { return {'w', delta, 0, result}; }
MouseEvent leave() { return {'l', 0, 0, 0}; }

TEST_F(GameBehaviour, TheMouseWithTheGamesInputSettings) {
    const struct {
        const char* what;
        bool options;  // the options menu, else the main menu
        int32_t displayWidth, displayHeight;
        std::vector<MouseEvent> events;
        std::vector<std::string> calls;
    } cases[] = {
        {"hover focuses a button, a move over it again or over nothing changes nothing",
         false,
         1280,
         720,
         {move(500, 260, 1), move(600, 280, 0), move(10, 10, 0)},
         {"handleFocusChange 1 0"}},
        {"press and release on a button press it",
         false,
         1280,
         720,
         {move(500, 260, 1), down(1), up(1)},
         {"handleFocusChange 1 0", "handlePress 1 0"}},
        {"a release over another button does nothing",
         false,
         1280,
         720,
         {move(500, 260, 1), down(1), move(500, 340, 1), up(0)},
         {"handleFocusChange 1 0", "handleFocusChange 2 0"}},
        {"a release after the mouse left does nothing",
         false,
         1280,
         720,
         {move(500, 260, 1), down(1), leave(), up(0)},
         {"handleFocusChange 1 0"}},
        {"a display twice the stage size: pixels are halved",
         false,
         2560,
         1440,
         {move(1000, 520, 1), down(1), up(1), move(500, 260, 0)},
         {"handleFocusChange 1 0", "handlePress 1 0"}},
        {"press and release on a list item send the list's id and the item's",
         true,
         1280,
         720,
         {move(450, 240, 1), down(1), up(1)},
         {"handleFocusChange 21 0", "handlePress 7 21"}},
        {"the wheel over the list steps through its items",
         true,
         1280,
         720,
         {move(450, 190, 1), wheel(-120, 1), wheel(-120, 1), wheel(-120, 0), wheel(120, 1)},
         {"handleFocusChange 20 0", "handleFocusChange 21 0", "handleFocusChange 22 0",
          "handleFocusChange 21 0"}},
        {"the wheel over the back button does nothing",
         true,
         1280,
         720,
         {move(560, 610, 1), wheel(-120, 0)},
         {"handleFocusChange 9 0"}},
    };
    for (const auto& c : cases) {
        YoxiPlayer* p = open(c.options ? g_optionsMenu : g_mainMenu);
        c.options ? fillOptions(p) : initMainMenu(p);
        YOXI_ENTRY(YoxiPlayerSetDisplaySize)(p, c.displayWidth, c.displayHeight);
        g_game.calls.clear();
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(mouse(p, c.events[i]), c.events[i].result) << c.what << ", event " << i;
        }
        EXPECT_EQ(received(), c.calls) << c.what;
    }
}

// Keys work as before beside the mouse.
TEST_F(GameBehaviour, KeysBesideTheMouse) {
    YoxiPlayer* menu = open(g_mainMenu);
    initMainMenu(menu);
    EXPECT_EQ(mouse(menu, move(500, 340, 1)), 1);  // Options
    EXPECT_EQ(key(menu, VK_DOWN), 1);              // its link: Credits
    EXPECT_EQ(key(menu, VK_RETURN), 1);
    EXPECT_EQ(received(), (std::vector<std::string>{"handleFocusChange 2 0",
                                                    "handleFocusChange 3 0", "handlePress 3 0"}));
}

}  // namespace
}  // namespace exampletest
