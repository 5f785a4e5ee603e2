// Calls into the game: the record the game receives, the log line after the
// call, the end of intro and credits animations, and re-entry from the
// game's callback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "behaviour_fixture.h"
#include "game_callbacks.h"
#include "live_players.h"
#include "player.h"

namespace {

using behaviourtest::BehaviourTest;
using behaviourtest::countLines;
using behaviourtest::nameOf;
using behaviourtest::Recorder;

// The record is kept as plain bytes so that the checks go by the offsets the game reads at, and a
// reordered or resized field of GameCallRecord fails here even if the names still compile.
struct RawCall {
    unsigned char bytes[88];
    std::u16string name;  // read through the pointer during the call
};

// The 88 bytes are a 24-byte head followed by two argument slots of 32 bytes each. The user
// pointer is the one given when the callback was installed, so it must point to a RawCall that is
// still alive at each emit.
void captureRaw(void* user, YoxiPlayer*, const GameCallRecord* call) {
    auto* out = static_cast<RawCall*>(user);
    std::memcpy(out->bytes, call, sizeof out->bytes);
    out->name.assign(reinterpret_cast<const char16_t*>(call->name),
                     static_cast<std::size_t>(call->nameLength) + 1);  // with the terminator
}

// The offset counts bytes. Copying with memcpy instead of casting the pointer avoids misaligned
// reads and aliasing trouble, and needs a T that is trivially copyable.
template <class T>
T at(const unsigned char* bytes, int offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

TEST_F(BehaviourTest, CallRecordHasTheGamesLayout) {
    struct Case {
        const char16_t* name;
        int count;
        double a0, a1;
        int32_t length;
    };
    const Case cases[] = {
        {u"handlePress", 2, 7.0, 2.0, 11},
        {u"handleAnimationEnd", 0, 0.0, 0.0, 18},
        {u"handleFocusChange", 2, -1.5, 0.0, 17},
    };
    RawCall raw;
    // One RawCall serves all cases, since each emit overwrites the whole byte array and the name.
    YoxiSetAS3ExternalFunctionCallbackUTF16(&captureRaw, &raw);
    for (const auto& c : cases) {
        testfiles::ProcessLogTail log;
        shim::emitToGame(player, c.name, c.count, c.a0, c.a1);
        const unsigned char* b = raw.bytes;
        // The capture copies nameLength + 1 units, so "handlePress" must arrive as 11 letters and
        // a zero, 12 units in all. The stored length of 11 leaves the terminator out.
        EXPECT_EQ(raw.name, std::u16string(c.name) + u'\0');
        EXPECT_EQ(at<int32_t>(b, 8), c.length);
        EXPECT_EQ(at<int32_t>(b, 12), 0);
        EXPECT_EQ(at<int32_t>(b, 16), c.count);
        EXPECT_EQ(at<int32_t>(b, 20), 0);
        // Both slots are numbers, also for a call without arguments.
        for (int slot = 0; slot < 2; ++slot) {
            // The slots start at bytes 24 and 56. The last read is 8 bytes at 56 + 24 = 80, which
            // ends exactly at byte 88.
            const int base = 24 + 32 * slot;
            EXPECT_EQ(at<int32_t>(b, base), YOXI_TYPE_NUMBER);
            EXPECT_EQ(at<int32_t>(b, base + 4), 0);
            EXPECT_EQ(at<uint64_t>(b, base + 8), 0u);
            // The numbers are passed through unchanged, so an exact comparison is right, also for
            // -1.5.
            EXPECT_EQ(at<double>(b, base + 16), slot == 0 ? c.a0 : c.a1);
            EXPECT_EQ(at<uint64_t>(b, base + 24), 0u);
        }
        const std::string expected = "emit " + shim::utf16ToUtf8(c.name) + "(" +
                                     std::to_string(c.count) + ") -> game [TestScene]\n";
        EXPECT_EQ(log.text(), expected);
    }
}

TEST_F(BehaviourTest, NothingIsSentOrLoggedWithoutACallback) {
    // Only the function is null here. The user pointer is still set, which shows that the function
    // alone decides whether anything is sent.
    YoxiSetAS3ExternalFunctionCallbackUTF16(nullptr, &recorder);
    child(root, u"Button", 0, 0, 5);
    // A scene name that begins with "Intro" would emit on its 90th tick, so the loop below gives
    // the library a second occasion to send something.
    player->sceneName = "IntroQuiet";
    testfiles::ProcessLogTail log;
    EXPECT_EQ(key(13), 1);  // the first focus and a press still happen
    EXPECT_NE(focus(), nullptr);
    // 95 ticks go past the 90th, where the end of the animation would be reported.
    for (int i = 0; i < 95; ++i) shim::tickPlayerAt(player, false, 0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(countLines(log.text(), "emit "), 0);
}

// The scene name must begin with "Intro" or "Credits" in exactly that case: "IntroLogo" counts,
// while "MyIntro", "Intr" and "intro" do not.
TEST_F(BehaviourTest, AnimationEndOnlyOnTheNinetiethTickOfIntroAndCreditsScenes) {
    const struct {
        const char* scene;
        bool emits;
    } cases[] = {
        {"Intro", true},       {"IntroLogo", true}, {"Credits", true},
        {"CreditsRoll", true}, {"MyIntro", false},  {"Intr", false},
        {"intro", false},      {"", false},         {"MainMenu", false},
    };
    for (const auto& c : cases) {
        // Each case gets a player of its own, so its tick count starts afresh and the 90th pass of
        // the loop is the 90th tick.
        YoxiPlayer* p = YoxiPlayerCreateFromFileAndPlay(c.scene);
        p->sceneName = c.scene;
        recorder.calls.clear();
        int emittedAt = 0;
        // The tick count already reads 90 inside the callback, so it is raised before the emit.
        recorder.onCall = [&](YoxiPlayer* who, const GameCallRecord*) {
            if (who == p) emittedAt = p->tickCount;
        };
        testfiles::ProcessLogTail log;
        // Only tick 90 asks for the log line, which puts the emit and the tick's line into the
        // same tick. Going on to 200 shows that the emit does not come again, for example at 180.
        for (int i = 1; i <= 200; ++i) shim::tickPlayerAt(p, i == 90, 0);
        if (c.emits) {
            ASSERT_EQ(recorder.calls.size(), 1u) << c.scene;
            EXPECT_EQ(recorder.calls[0].name, "handleAnimationEnd");
            EXPECT_EQ(recorder.calls[0].count, 0);
            EXPECT_EQ(emittedAt, 90);
            // The emit comes before the tick's own line.
            EXPECT_EQ(log.text(), "emit handleAnimationEnd(0) -> game [" + std::string(c.scene) +
                                      "]\ninit tick: " + c.scene + "\n");
        } else {
            EXPECT_TRUE(recorder.calls.empty()) << c.scene;
            EXPECT_EQ(log.text(), "init tick: " + std::string(c.scene) + "\n");
        }
        // The lambda refers to p and emittedAt, which end with this pass of the loop, so it must
        // not stay installed.
        recorder.onCall = nullptr;
        YoxiPlayerDestroy(p);
    }
}

TEST_F(BehaviourTest, TheGameMayDestroyThePlayerFromTheAnimationEndCallback) {
    player->sceneName = "CreditsRoll";
    recorder.onCall = [&](YoxiPlayer* who, const GameCallRecord*) { YoxiPlayerDestroy(who); };
    testfiles::ProcessLogTail log;
    // These 89 plain ticks write no line of their own and leave the player one tick short of the
    // emit.
    for (int i = 0; i < 89; ++i) YoxiPlayerTickRS(player);
    YoxiPlayerInitializeAndTickRS(player);  // the 90th tick, which logs its line
    EXPECT_FALSE(shim::isLivePlayer(player));
    // The pointer is dangling after the destroy, so the fixture must not be left holding it.
    player = nullptr;
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"handleAnimationEnd"});
    const std::string text = log.text();
    const auto emitLine = text.find("emit handleAnimationEnd(0) -> game [CreditsRoll]\n");
    const auto destroyLine = text.find("player destroy: CreditsRoll\n");
    const auto tickLine = text.find("init tick: CreditsRoll\n");
    ASSERT_NE(emitLine, std::string::npos) << text;
    // The destroy line comes first because the emit line is written only after the game's callback
    // has returned. Both later lines still show the scene name, so the library needs it after the
    // player is gone.
    EXPECT_LT(destroyLine, emitLine);
    EXPECT_LT(emitLine, tickLine);
}

TEST_F(BehaviourTest, NestedEmitsKeepEachRecordAndLogLineTheirOwn) {
    // The game's callback calls back into the library, which emits again.
    std::vector<std::string> namesSeenAfterNested;
    // Only "handlePress" emits again. Without that test the nested call would nest without end.
    recorder.onCall = [&](YoxiPlayer* who, const GameCallRecord* call) {
        const std::string mine = nameOf(call);
        if (mine == "handlePress") {
            // The nested call has other numbers and another name, so a record shared between the
            // two calls would show up in the checks that follow.
            shim::emitToGame(who, u"handleFocusChange", 2, 1.0, 0.0);
            // Still this call's name and numbers.
            namesSeenAfterNested.push_back(nameOf(call));
            EXPECT_EQ(call->nameLength, 11);
            EXPECT_EQ(call->arguments[0].value.number, 3.0);
        }
    };
    testfiles::ProcessLogTail log;
    shim::emitToGame(player, u"handlePress", 2, 3.0, 4.0);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"handlePress", "handleFocusChange"}));
    EXPECT_EQ(namesSeenAfterNested, std::vector<std::string>{"handlePress"});
    // The recorder lists calls in the order they begin, the log in the order they end, so the
    // inner call's line is first here.
    EXPECT_EQ(log.text(),
              "emit handleFocusChange(2) -> game [TestScene]\n"
              "emit handlePress(2) -> game [TestScene]\n");
}

TEST_F(BehaviourTest, TheCallbackInstalledAtEachEmitIsUsed) {
    Recorder second;
    recorder.onCall = [&](YoxiPlayer*, const GameCallRecord*) {
        // Replaces itself: the next emit goes to the new callback.
        YoxiSetAS3ExternalFunctionCallbackUTF16(&Recorder::callback, &second);
    };
    // The first emit is still delivered to the old callback, which installs the new one while it
    // runs. The second emit must look the callback up again instead of using a remembered one.
    shim::emitToGame(player, u"one", 0, 0, 0);
    shim::emitToGame(player, u"two", 0, 0, 0);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"one"});
    EXPECT_EQ(second.names(), std::vector<std::string>{"two"});
}

TEST_F(BehaviourTest, OverlongNamesAreCutAtTheBufferCapacity) {
    const std::u16string longName(200, u'x');
    shim::emitToGame(player, longName.c_str(), 0, 0, 0);
    ASSERT_EQ(recorder.calls.size(), 1u);
    // The capacity counts the units of the name itself, and the length handed to the game is the
    // one after the cut, not the original 200.
    EXPECT_EQ(recorder.calls[0].nameLength, static_cast<int32_t>(shim::kEmitNameCapacity));
    EXPECT_EQ(recorder.calls[0].name, std::string(shim::kEmitNameCapacity, 'x'));
}

}  // namespace
