// Movie behaviour through the real DLL, played on the example game the way a
// game plays it: a callback installed with the game's own record decoding,
// buttons given ids and labels by method calls, key events built with
// YoxiMakeEventKey and dispatched, intro scenes ticked to their end.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "win_test_support.h"

namespace {

// ---------------------------------------------------------------------------
// The game directory: the example game's registry and bundles, copied into
// the scratch directory before the first player exists (the registry is read
// once per process).

std::string exampleFile(const char* relative) {
    std::string path = std::string(YOXI_EXAMPLES_DIR) + relative;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return wintest::readFileBytes(std::wstring(path.begin(), path.end()));
}

std::string g_mainMenu, g_optionsMenu, g_introLogo;

class ExampleGame : public testing::Environment {
public:
    void SetUp() override {
        const std::wstring dir = wintest::scratchDir();
        CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
        CreateDirectoryW((dir + L"uiassets\\scenes").c_str(), nullptr);
        wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv", exampleFile("uiassets/scenes.tsv"));
        for (const char* scene : {"MainMenu", "OptionsMenu", "IntroLogo"}) {
            const std::string bundle =
                exampleFile(("uiassets/scenes/" + std::string(scene) + ".scene").c_str());
            const std::string name(scene);
            wintest::writeFileBytes(
                dir + L"uiassets\\scenes\\" + std::wstring(name.begin(), name.end()) + L".scene",
                bundle);
        }
        g_mainMenu = exampleFile("movies/MainMenu.swf");
        g_optionsMenu = exampleFile("movies/OptionsMenu.swf");
        g_introLogo = exampleFile("movies/IntroLogo.swf");
    }
};
const testing::Environment* const kExampleGame = testing::AddGlobalTestEnvironment(new ExampleGame);

YoxiPlayer* createScene(const std::string& movie) {
    const char* hint = "menu.swf";
    unsigned char setup[64] = {};
    std::memcpy(setup + 56, &hint, sizeof hint);
    return YOXI_ENTRY(YoxiPlayerCreateFromMemory)(movie.data(), static_cast<uint32_t>(movie.size()),
                                                  setup);
}

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const auto& l : lines) {
        if (l == wanted) return true;
    }
    return false;
}

std::size_t lineIndex(const std::vector<std::string>& lines, const std::string& wanted) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted) return i;
    }
    return lines.size();
}

int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// ---------------------------------------------------------------------------
// The game's side of the callback: decodes the 88-byte record from its bytes.

template <class T>
T at(const unsigned char* bytes, int offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

struct GameCall {
    std::string name;
    int32_t count = 0;
    double args[2] = {0, 0};
    YoxiPlayer* player = nullptr;
    bool wellFormed = false;  // terminator, zero fields, both slots numbers
};

struct GameSide {
    std::vector<GameCall> calls;
    std::function<void(YoxiPlayer*, const unsigned char*)> hook;
};
GameSide g_game;

GameCall decode(YoxiPlayer* player, const unsigned char* b) {
    GameCall call;
    const auto* name = at<const uint16_t*>(b, 0);
    const int32_t length = at<int32_t>(b, 8);
    for (int32_t i = 0; i < length; ++i) call.name.push_back(static_cast<char>(name[i]));
    call.count = at<int32_t>(b, 16);
    bool ok = name[length] == 0 && at<int32_t>(b, 12) == 0 && at<int32_t>(b, 20) == 0;
    for (int slot = 0; slot < 2; ++slot) {
        const int base = 24 + 32 * slot;
        ok = ok && at<int32_t>(b, base) == 4 && at<int32_t>(b, base + 4) == 0 &&
             at<uint64_t>(b, base + 8) == 0 && at<uint64_t>(b, base + 24) == 0;
        call.args[slot] = at<double>(b, base + 16);
    }
    call.wellFormed = ok;
    call.player = player;
    return call;
}

void gameCallback(void* user, YoxiPlayer* player, const GameCallRecord* record) {
    auto* game = static_cast<GameSide*>(user);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    game->calls.push_back(decode(player, bytes));
    if (game->hook) game->hook(player, bytes);
}

// ---------------------------------------------------------------------------
// Call values as the game fills them: raw 32-byte blocks.

struct Arg {
    alignas(8) unsigned char bytes[32];
    explicit Arg(int32_t type) {
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, &type, 4);
    }
    template <class T>
    Arg& set(int offset, T value) {
        std::memcpy(bytes + offset, &value, sizeof value);
        return *this;
    }
};
Arg boolean(int32_t b) { return Arg(3).set(16, b); }
Arg number(double d) { return Arg(4).set(16, d); }
Arg utf8(const char* s) { return Arg(5).set(16, s); }
Arg utf16(const uint16_t* units, int32_t n) { return Arg(6).set(16, units).set(24, n); }
Arg unknown(int32_t type) { return Arg(type).set(16, 12.0); }

class BehaviourThroughDll : public testing::Test {
protected:
    void SetUp() override {
        g_game.calls.clear();
        g_game.hook = nullptr;
        YOXI_ENTRY(YoxiSetAS3ExternalFunctionCallbackUTF16)(&gameCallback, &g_game);
    }
    void TearDown() override {
        YOXI_ENTRY(YoxiSetAS3ExternalFunctionCallbackUTF16)(nullptr, nullptr);
        g_game.hook = nullptr;
        for (YoxiPlayer* p : players) YOXI_ENTRY(YoxiPlayerDestroy)(p);
    }

    YoxiPlayer* open(const std::string& movie) {
        YoxiPlayer* p = createScene(movie);
        players.push_back(p);
        return p;
    }
    void forget(YoxiPlayer* p) {
        for (auto& q : players) {
            if (q == p) q = nullptr;
        }
    }
    FastName fast(const char* text) {
        return YOXI_ENTRY(YoxiPlayerCreateFastNameUTF8)(nullptr, text, -1);
    }
    YoxiValuePath pathTo(YoxiPlayer* p, const char* name) {
        YoxiValuePath path;
        YOXI_ENTRY(YoxiValuePathMakeNameRef)(&path, YOXI_ENTRY(YoxiPlayerRootPath)(p), name);
        return path;
    }
    int32_t call(YoxiPlayer* p, const char* target, const char* method,
                 std::vector<Arg> args = {}) {
        const YoxiValuePath path = pathTo(p, target);
        return YOXI_ENTRY(YoxiPlayerCallMethodRS)(
            p, nullptr, &path, fast(method), static_cast<int32_t>(args.size()),
            args.empty() ? nullptr : reinterpret_cast<const CallValue*>(args.data()));
    }
    int32_t key(YoxiPlayer* p, int32_t code) {
        InputEventRecord event;
        YOXI_ENTRY(YoxiMakeEventKey)(&event, 10, code, 0);
        return YOXI_ENTRY(YoxiPlayerDispatchEventRS)(p, &event, nullptr);
    }
    double readNumber(YoxiPlayer* p, const char* target, const char* property) {
        const YoxiValuePath path = pathTo(p, target);
        double value = -999;
        YOXI_ENTRY(YoxiValueGetF64RS)(&path, nullptr, property, &value);
        return value;
    }
    std::u16string readText(const YoxiValuePath& path, const char* property) {
        uint16_t buffer[64] = {};
        int32_t length = -1;
        if (YOXI_ENTRY(YoxiValueGetStringUTF16RS)(&path, nullptr, property, 64, buffer, &length) !=
            0)
            return u"<none>";
        return std::u16string(reinterpret_cast<const char16_t*>(buffer),
                              static_cast<std::size_t>(length));
    }
    std::vector<std::string> callNames() const {
        std::vector<std::string> out;
        for (const auto& c : g_game.calls) out.push_back(c.name);
        return out;
    }
    // Gives the four menu buttons and the news panel their ids, as the game does.
    void initMainMenu(YoxiPlayer* p) {
        const char* buttons[] = {"PlayButton", "OptionsButton", "CreditsButton", "QuitButton",
                                 "NewsButton"};
        for (int i = 0; i < 5; ++i) call(p, buttons[i], "Init", {utf8(buttons[i]), number(i + 1)});
    }

    std::vector<YoxiPlayer*> players;
};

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
    int32_t focused = -1;
    EXPECT_EQ(YOXI_ENTRY(YoxiValueGetBooleanRS)(&options, nullptr, "__focused", &focused), 0);
    EXPECT_EQ(focused, 1);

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
    EXPECT_TRUE(hasLine(lines, "emit handlePress(2) -> game [MainMenu]"));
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

TEST_F(BehaviourThroughDll, FocusableObjectsAndSetFocusWithTheGamesHandles) {
    YoxiPlayer* menu = open(g_mainMenu);
    initMainMenu(menu);
    FocusableItem items[8];
    void* focused = reinterpret_cast<void*>(1);
    int32_t count = 0;
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(menu, &focused, items, 8, &count), 1);
    EXPECT_EQ(focused, nullptr);
    ASSERT_EQ(count, 5);
    const auto* raw = reinterpret_cast<const unsigned char*>(items);
    // PlayButton at (480, 250), 200 x 40; NewsButton (the fifth) at (920, 290).
    EXPECT_EQ(at<float>(raw, 8), 480.0f);
    EXPECT_EQ(at<float>(raw, 12), 250.0f);
    EXPECT_EQ(at<float>(raw, 16), 680.0f);
    EXPECT_EQ(at<float>(raw, 20), 290.0f);
    EXPECT_EQ(at<float>(raw, 4 * 24 + 8), 920.0f);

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
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(menu, &focused, items, 0, &count), 1);
    EXPECT_EQ(focused, items[3].node);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(callNames(), std::vector<std::string>{"handleFocusChange"});
    EXPECT_EQ(g_game.calls[0].args[0], 4.0);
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
    const uint16_t volume[] = {'V', 'o', 'l', 0, 'X'};
    call(options, "OptionsList", "addNewItem", {utf16(volume, 5), number(20)});
    call(options, "OptionsList", "addNewItem", {utf8("Music"), number(21)});
    call(options, "OptionsList", "addNewItem", {boolean(1)});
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
    call(options, "OptionsList", "RemoveItem", {number(1.7)});
    void* focused = reinterpret_cast<void*>(1);
    YOXI_ENTRY(YoxiPlayerGetFocusableObjects)(options, &focused, nullptr, 0, nullptr);
    EXPECT_EQ(focused, nullptr);
    EXPECT_TRUE(g_game.calls.empty());
    EXPECT_EQ(key(options, VK_SPACE), 1);
    ASSERT_EQ(callNames(), (std::vector<std::string>{"handleFocusChange", "handlePress"}));
    EXPECT_EQ(g_game.calls[1].args[0], 7.0);
    EXPECT_EQ(g_game.calls[1].args[1], 20.0);
    call(options, "OptionsList", "removeAllItems");
    g_game.calls.clear();
    EXPECT_EQ(key(options, VK_DOWN), 0);  // first focus: the back button; nothing below it
    ASSERT_EQ(g_game.calls.size(), 1u);
    EXPECT_EQ(g_game.calls[0].args[0], 9.0);
    EXPECT_TRUE(hasLine(log.lines(), "emit handlePress(2) -> game [OptionsMenu]"));
}

TEST_F(BehaviourThroughDll, ArgumentsOfEveryTypeCode) {
    YoxiPlayer* options = open(g_optionsMenu);
    const YoxiValuePath title = pathTo(options, "TitleLabel");
    const uint16_t zeros[] = {'a', 0, 0, 'b'};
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
    EXPECT_EQ(readText(title, "label"), u"");
    int32_t checked = -5;
    YOXI_ENTRY(YoxiValueGetBooleanRS)(&title, nullptr, "checked", &checked);
    EXPECT_EQ(checked, 0);
    const Arg hidden = boolean(0);
    call(options, "TitleLabel", "Hide");
    YOXI_ENTRY(YoxiPlayerCallMethodRS)
    (options, nullptr, &title, fast("ShowTitle"), -1, reinterpret_cast<const CallValue*>(&hidden));
    int32_t visible = -5;
    YOXI_ENTRY(YoxiValueGetBooleanRS)(&title, nullptr, "visible", &visible);
    EXPECT_EQ(visible, 1);  // no argument: shown

    // The result record: 32 bytes, cleared to undefined, also without a player.
    Arg result(0x55);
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
    g_game.hook = [&](YoxiPlayer* p, const unsigned char*) {
        tickAtCall.push_back(YOXI_ENTRY(YoxiPlayerProperties)(p)->tickCount);
    };
    wintest::LogTail log;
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
    initMainMenu(menu);
    wintest::LogTail quiet;
    for (int i = 0; i < 95; ++i) YOXI_ENTRY(YoxiPlayerTickRS)(second);
    key(menu, VK_DOWN);
    key(menu, VK_RETURN);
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
        if (mine.name != "handlePress") return;
        // Relabel the pressed button, move it, and focus the quit button.
        call(p, "OptionsButton", "SetLabel", {utf8("Pressed")});
        const YoxiValuePath button = pathTo(p, "OptionsButton");
        YOXI_ENTRY(YoxiValueSetF64RS)(&button, nullptr, "x", 100.0);
        YOXI_ENTRY(YoxiPlayerSetFocusRS)(p, items[3].node);
        ownNameAfterNested.push_back(decode(p, record).name);
    };
    YOXI_ENTRY(YoxiPlayerSetFocusRS)(menu, items[1].node);
    g_game.calls.clear();
    wintest::LogTail log;
    EXPECT_EQ(key(menu, VK_RETURN), 1);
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
        forget(p);
        replacement = open(g_mainMenu);
    };
    wintest::LogTail afterDestroy;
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
