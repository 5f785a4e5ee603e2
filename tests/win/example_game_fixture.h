// The example game played through the real DLL as a game plays it: its
// registry, bundles and movies copied into the program's game directory
// (with the files a program adds), a callback that decodes the game's record
// from its bytes, call values filled as raw blocks, and a fixture that opens
// scenes, calls methods and dispatches keys.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win_test_support.h"

namespace exampletest {

// ---------------------------------------------------------------------------
// The game directory: the example game's registry and bundles, copied into
// the scratch directory before the first player exists (the registry is read
// once per process).

inline std::string exampleFile(const char* relative) {
    // The macro is joined to the relative path with nothing between them, so it has to end in a
    // separator itself. The slash replacement then runs over the joined path, macro part included.
    std::string path = std::string(YOXI_EXAMPLES_DIR) + relative;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    // Widening character by character is only right for ASCII paths.
    return wintest::readFileBytes(std::wstring(path.begin(), path.end()));
}

// Empty until ExampleGame::SetUp has run, so read them inside a test, not while static objects are
// built.
inline std::string g_mainMenu, g_optionsMenu, g_introLogo;

// Files a program adds to the game directory (path below it, with
// backslashes, and content), made when the environment is set up.
using GameFiles = std::vector<std::pair<std::wstring, std::string>>;

class ExampleGame : public testing::Environment {
public:
    explicit ExampleGame(std::function<GameFiles()> extraFiles)
        : extraFiles_(std::move(extraFiles)) {}
    void SetUp() override {
        const std::wstring dir = wintest::scratchDir();
        // CreateDirectoryW makes one level at a time, so the parent comes first. Its result is
        // ignored, which lets a directory left from an earlier run pass.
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
        // Called here rather than in the constructor, so the files are produced only once the
        // directories and the game's own files are in place. This loop creates no directories for
        // them.
        if (extraFiles_) {
            for (const auto& file : extraFiles_())
                wintest::writeFileBytes(dir + file.first, file.second);
        }
    }

private:
    std::function<GameFiles()> extraFiles_;
};

inline YoxiPlayer* createScene(const std::string& movie) {
    const char* hint = "menu.swf";
    unsigned char setup[64] = {};
    // Copies the pointer, not the text: on 64-bit Windows its 8 bytes fill offsets 56 to 63,
    // exactly the end of the block.
    std::memcpy(setup + 56, &hint, sizeof hint);
    return YOXI_ENTRY(YoxiPlayerCreateFromMemory)(movie.data(), static_cast<uint32_t>(movie.size()),
                                                  setup);
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const auto& l : lines) {
        if (l == wanted) return true;
    }
    return false;
}

// Gives the first match, or lines.size() when there is none, so check the result before indexing
// with it. In an order comparison a missing line counts as later than every present one.
inline std::size_t lineIndex(const std::vector<std::string>& lines, const std::string& wanted) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted) return i;
    }
    return lines.size();
}

inline int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    // A line shorter than the prefix compares unequal and is not counted; an empty prefix counts
    // every line.
    for (const auto& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// ---------------------------------------------------------------------------
// The game's side of the callback: decodes the 88-byte record from its bytes.

template <class T>
inline T at(const unsigned char* bytes, int offset) {
    T value;
    // Copying the bytes avoids alignment and aliasing trouble on a raw record; T must be trivially
    // copyable.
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
inline GameSide g_game;

// Record layout as read here: name pointer at 0, its length in UTF-16 units at 8, argument count
// at 16, then two 32-byte slots at 24 and 56, which end at byte 88. The fields at 12 and 20 must
// be zero. Both slots are checked and copied whatever the count says.
inline GameCall decode(YoxiPlayer* player, const unsigned char* b) {
    GameCall call;
    const auto* name = at<const uint16_t*>(b, 0);
    const int32_t length = at<int32_t>(b, 8);
    // Each unit is cut to one char, so only ASCII names survive unchanged.
    for (int32_t i = 0; i < length; ++i) call.name.push_back(static_cast<char>(name[i]));
    call.count = at<int32_t>(b, 16);
    bool ok = name[length] == 0 && at<int32_t>(b, 12) == 0 && at<int32_t>(b, 20) == 0;
    for (int slot = 0; slot < 2; ++slot) {
        const int base = 24 + 32 * slot;
        // Within a slot the type is at +0 and the double at +16, with the rest zero. For slot 1
        // the base is 56, so its double is at 72. The argument is copied even when the check
        // fails, so trust it only if wellFormed is true.
        ok = ok && at<int32_t>(b, base) == 4 && at<int32_t>(b, base + 4) == 0 &&
             at<uint64_t>(b, base + 8) == 0 && at<uint64_t>(b, base + 24) == 0;
        call.args[slot] = at<double>(b, base + 16);
    }
    call.wellFormed = ok;
    call.player = player;
    return call;
}

inline void gameCallback(void* user, YoxiPlayer* player, const GameCallRecord* record) {
    auto* game = static_cast<GameSide*>(user);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    // Recorded before the hook runs, so the hook finds its own call at the back of the list, and
    // calls it provokes follow in order.
    game->calls.push_back(decode(player, bytes));
    if (game->hook) game->hook(player, bytes);
}

// ---------------------------------------------------------------------------
// Call values as the game fills them: raw 32-byte blocks.

struct Arg {
    // Exactly 32 bytes, so a vector of Arg is contiguous and call() can pass it as an array of
    // CallValue.
    alignas(8) unsigned char bytes[32];
    explicit Arg(int32_t type) {
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, &type, 4);
    }
    template <class T>
    Arg& set(int offset, T value) {
        // No bounds check: offset plus the value's size must stay within 32.
        std::memcpy(bytes + offset, &value, sizeof value);
        return *this;
    }
};
inline Arg boolean(int32_t b) { return Arg(3).set(16, b); }
inline Arg number(double d) { return Arg(4).set(16, d); }
// Only the pointer is stored, here and in utf16(), so the text must outlive the call that uses the
// block.
inline Arg utf8(const char* s) { return Arg(5).set(16, s); }
inline Arg utf16(const uint16_t* units, int32_t n) { return Arg(6).set(16, units).set(24, n); }
inline Arg unknown(int32_t type) { return Arg(type).set(16, 12.0); }

class BehaviourThroughDll : public testing::Test {
protected:
    void SetUp() override {
        g_game.calls.clear();
        g_game.hook = nullptr;
        YOXI_ENTRY(YoxiSetAS3ExternalFunctionCallbackUTF16)(&gameCallback, &g_game);
    }
    void TearDown() override {
        // Unregistered before the players go, so nothing their destruction does is recorded in
        // g_game.
        YOXI_ENTRY(YoxiSetAS3ExternalFunctionCallbackUTF16)(nullptr, nullptr);
        g_game.hook = nullptr;
        for (YoxiPlayer* p : players) YOXI_ENTRY(YoxiPlayerDestroy)(p);
    }

    YoxiPlayer* open(const std::string& movie) {
        YoxiPlayer* p = createScene(movie);
        players.push_back(p);
        return p;
    }
    // For a player the test destroys itself: its slot becomes null, so TearDown does not destroy
    // it a second time.
    void forget(YoxiPlayer* p) {
        for (auto& q : players) {
            if (q == p) q = nullptr;
        }
    }
    FastName fast(const char* text) {
        return YOXI_ENTRY(YoxiPlayerCreateFastNameUTF8)(nullptr, text, -1);
    }
    // Reaches one name below the player's root.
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
        // Stays -999 if the read writes nothing; the status is not checked, so that value is the
        // sign of a failed read.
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
        // The reported length sets the end of the text, not a terminator.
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
        // Ids follow the array order: PlayButton gets 1 and NewsButton 5. Each Init receives the
        // button's own name and its id.
        for (int i = 0; i < 5; ++i) call(p, buttons[i], "Init", {utf8(buttons[i]), number(i + 1)});
    }

    // Filled by open() and destroyed by TearDown in that order; a player made directly with
    // createScene is the test's to destroy.
    std::vector<YoxiPlayer*> players;
};

}  // namespace exampletest
