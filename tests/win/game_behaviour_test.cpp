// The game's own behaviour through the real DLL, on the example game with the
// files a game adds to switch it on: the mouse (uiassets/input.tsv), its own
// method names (uiassets/methods.tsv and M lines) and frames that play (P
// lines).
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
        // The game's names for every scene; one tries to rename a built-in
        // method, which keeps its meaning.
        {L"uiassets\\methods.tsv",
         "# name\tbuilt-in or =property\r\n"
         "M\tsetLabelText\tSetLabel\r\n"
         "M\tsetEnabled\tEnableButton\r\n"
         "M\tsetFade\t=alpha\r\n"
         "M\tSetLabel\tEnableButton\r\n"},
        // The main menu's own line for setEnabled wins over the game's.
        {L"uiassets\\scenes\\MainMenu.scene",
         exampleFile("uiassets/scenes/MainMenu.scene") + "M\tsetEnabled\t=visible\n"},
        // The intro gains a countdown that plays once and a spinner that
        // loops; the emblem has no P line.
        {L"uiassets\\scenes\\IntroLogo.scene", exampleFile("uiassets/scenes/IntroLogo.scene") +
                                                   "N\t0\t-\t-\tCountdown\t-\t4\t0\t0\t1\t1\n"
                                                   "N\t0\t-\t-\tSpinner\t-\t3\t0\t0\t1\t1\n"
                                                   "P\tCountdown\t30\tonce\n"
                                                   "P\tSpinner\t30\tloop\n"},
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

TEST_F(GameBehaviour, TheGamesMethodNames) {
    const struct {
        const char* what;
        bool options;  // the options menu, else the main menu
        const char* method;
        std::vector<Arg> args;
        const char* property;  // read back from PlayButton / BackButton
        double expected;       // for "label": 1 when it is "Go"
        const char* logged;
    } cases[] = {
        {"a game-wide alias of a built-in method",
         false,
         "setLabelText",
         {utf8("Go")},
         "label",
         1,
         "call MainMenu.setLabelText(1 args) [alias of SetLabel]"},
        {"the scene's alias wins over the game-wide one",
         false,
         "setEnabled",
         {boolean(0)},
         "visible",
         0,
         "call MainMenu.setEnabled(1 args) [alias of =visible]"},
        {"the game-wide alias where the scene has none",
         true,
         "setEnabled",
         {boolean(0)},
         "enabled",
         0,
         "call OptionsMenu.setEnabled(1 args) [alias of EnableButton]"},
        {"a property alias",
         true,
         "setFade",
         {number(0.5)},
         "alpha",
         0.5,
         "call OptionsMenu.setFade(1 args) [alias of =alpha]"},
        {"a built-in name is not aliased", false, "SetLabel", {utf8("Go")}, "label", 1, nullptr},
        {"an unknown name is still unhandled",
         false,
         "setTooltip",
         {utf8("Go")},
         "label",
         0,
         "call MainMenu.setTooltip(1 args) [unhandled]"},
    };
    for (const auto& c : cases) {
        YoxiPlayer* p = open(c.options ? g_optionsMenu : g_mainMenu);
        const char* button = c.options ? "BackButton" : "PlayButton";
        wintest::LogTail log;
        EXPECT_EQ(call(p, button, c.method, c.args), 0) << c.what;
        if (std::string(c.property) == "label") {
            EXPECT_EQ(readText(pathTo(p, button), "label") == u"Go", c.expected == 1) << c.what;
        } else {
            EXPECT_EQ(readNumber(p, button, c.property), c.expected) << c.what;
        }
        const auto lines = log.lines();
        if (c.logged != nullptr) {
            EXPECT_EQ(lines, std::vector<std::string>{c.logged}) << c.what;
        } else {
            EXPECT_TRUE(lines.empty()) << c.what;
        }
    }
}

// The intro's countdown (4 frames, once) and spinner (3 frames, loop) at 30
// frames per second of the player's clock, ticked as a game ticks: whenever
// the player is ready, for two seconds.
TEST_F(GameBehaviour, FramesThatPlay) {
    YoxiPlayer* intro = open(g_introLogo);
    std::vector<double> countdown, spinner;
    bool spinnerWritten = false;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 2000) {
        if (YOXI_ENTRY(YoxiPlayerReadyToTick)(intro)) YOXI_ENTRY(YoxiPlayerTickRS)(intro);
        countdown.push_back(readNumber(intro, "Countdown", "currentFrame"));
        if (!spinnerWritten) spinner.push_back(readNumber(intro, "Spinner", "currentFrame"));
        EXPECT_EQ(readNumber(intro, "Emblem", "currentFrame"), 1.0);  // no P line
        // Once the spinner has wrapped, the game sets its frame: that holds.
        if (!spinnerWritten && spinner.size() > 2 && spinner.back() < spinner[spinner.size() - 2]) {
            const YoxiValuePath path = pathTo(intro, "Spinner");
            YOXI_ENTRY(YoxiValueSetF64RS)(&path, nullptr, "currentFrame", 2.0);
            EXPECT_EQ(readNumber(intro, "Spinner", "currentFrame"), 2.0);  // at once
            spinnerWritten = true;
        }
        Sleep(5);
    }
    // The countdown rose from 1 to 4 and stayed there.
    ASSERT_FALSE(countdown.empty());
    EXPECT_EQ(countdown.front(), 1.0);
    EXPECT_EQ(countdown.back(), 4.0);
    for (std::size_t i = 1; i < countdown.size(); ++i) EXPECT_GE(countdown[i], countdown[i - 1]);
    // The spinner stayed within its frames and wrapped.
    for (const double frame : spinner) {
        EXPECT_GE(frame, 1.0);
        EXPECT_LE(frame, 3.0);
    }
    EXPECT_TRUE(spinnerWritten) << "the spinner never wrapped";
    EXPECT_EQ(readNumber(intro, "Spinner", "currentFrame"), 2.0);
}

}  // namespace
}  // namespace exampletest
