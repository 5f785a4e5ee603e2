/*
 * Exercises the player's C entry points and the clock helpers behind them, using literal expected
 * values. Schedule tests pass explicit nanosecond times to the tick functions and compare the next
 * due time, so they need no sleeping. Other tests go through the exported functions and read
 * results from the player's own fields, from the properties record or from the process log. Most
 * players sit in an owning handle that destroys them at the end of the test; tests about dead
 * handles manage the raw pointer themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "live_players.h"
#include "monotonic_clock.h"
#include "player.h"
#include "shim_state.h"
#include "test_files.h"
#include "yoxi_shim.h"

namespace {

// Runs the library's own destroy call even when a failed ASSERT leaves the test early, so no
// player stays in the live list for later tests.
struct PlayerDeleter {
    void operator()(YoxiPlayer* p) const { YoxiPlayerDestroy(p); }
};
using PlayerHandle = std::unique_ptr<YoxiPlayer, PlayerDeleter>;

PlayerHandle makePlayer(const char* hint) {
    return PlayerHandle(YoxiPlayerCreateFromFileAndPlay(hint));
}

TEST(MonotonicClock, ConvertsWholeSecondsFirst) {
    struct Case {
        std::int64_t counter, frequency, expected;
    };
    // Splitting off whole seconds keeps the product small: 15 counts at 10 Hz are 1 second plus 5
    // counts, and 5 * 1e9 / 10 adds 500000000. Fractions truncate, as 1/3 shows, and a zero
    // frequency yields 0 instead of a division by zero.
    const Case cases[] = {
        {0, 10000000, 0},
        {10000000, 10000000, 1000000000},
        {15, 10, 1500000000},
        {1, 3, 333333333},
        // 2^50 counts at 10 MHz (about 3.5 years): a naive counter * 1e9 would overflow.
        {1125899906842624LL, 10000000, 112589990684262400LL},
        {5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shim::counterToNs(c.counter, c.frequency), c.expected)
            << c.counter << "/" << c.frequency;
    const std::int64_t a = shim::monotonicNowNs();
    const std::int64_t b = shim::monotonicNowNs();
    // Equality is allowed because both reads can fall within one count of the clock.
    EXPECT_LE(a, b);
}

TEST(TickPeriod, FollowsTheFrameRate) {
    struct Case {
        float rate;
        std::int64_t expected;
    };
    // Periods are 1e9 / rate, truncated: 60 gives 16666666. A rate of exactly 1, anything lower
    // and NaN get the 30 fps period, while infinity passes through and gives a period of 0.
    const Case cases[] = {
        {30.0f, 33333333},
        {60.0f, 16666666},
        {24.0f, 41666666},
        {25.0f, 40000000},
        {1.0f, 33333333},
        {0.5f, 33333333},
        {0.0f, 33333333},
        {-30.0f, 33333333},
        {std::numeric_limits<float>::quiet_NaN(), 33333333},
        {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(shim::tickPeriodNs(c.rate), c.expected) << c.rate;
}

TEST(PlayerClock, IsDueAtOnceAdvancesOnePeriodPerTickAndRestartsAfterAStall) {
    PlayerHandle p = makePlayer("clock");
    YoxiPlayer* player = p.get();
    // Every later time is an offset from this first due time, so the outcome does not depend on
    // when the test runs.
    const std::int64_t t0 = player->nextTickNs;
    const std::int64_t period = 33333333;
    EXPECT_TRUE(shim::playerReadyToTickAt(player, t0));

    shim::tickPlayerAt(player, false, t0);
    EXPECT_EQ(player->nextTickNs, t0 + period);
    EXPECT_FALSE(shim::playerReadyToTickAt(player, t0 + period - 1));
    EXPECT_TRUE(shim::playerReadyToTickAt(player, t0 + period));
    EXPECT_EQ(player->lastTickSeconds, 0.0);  // the first tick measures nothing

    // A delay under two periods is made up by ticking early.
    shim::tickPlayerAt(player, false, t0 + 2 * period + 10);
    // The new due time is one period after the old due time, not after the late tick. The old one
    // was t0 + period, so the next is t0 + 2 * period, already 10 ns past, and the player is ready
    // again at once.
    EXPECT_EQ(player->nextTickNs, t0 + 2 * period);
    EXPECT_TRUE(shim::playerReadyToTickAt(player, t0 + 2 * period + 10));
    EXPECT_DOUBLE_EQ(player->lastTickSeconds, (2 * period + 10) / 1e9);
    EXPECT_DOUBLE_EQ(player->elapsedSeconds, player->lastTickSeconds);

    // One second without ticks: the schedule restarts one period after this tick.
    const std::int64_t late = t0 + 1000000000;
    shim::tickPlayerAt(player, false, late);
    // The pending due time was t0 + 66666666, so this tick is 933333334 ns late, about 28 periods.
    // Adding a single period would leave a long run of catch-up ticks.
    EXPECT_EQ(player->nextTickNs, late + period);
    EXPECT_FALSE(shim::playerReadyToTickAt(player, late + 1));
    EXPECT_EQ(player->tickCount, 3);
}

TEST(PlayerClock, PauseChangesNothingAndSetFrameRateChangesThePeriod) {
    PlayerHandle p = makePlayer("pause");
    YoxiPlayerPause(p.get());
    // A paused player still reports ready and still counts its ticks.
    EXPECT_EQ(YoxiPlayerReadyToTick(p.get()), 1);
    YoxiPlayerTickRS(p.get());
    EXPECT_EQ(YoxiPlayerProperties(p.get())->tickCount, 1);
    YoxiPlayerPlay(p.get());

    YoxiPlayerSetFrameRate(p.get(), 60.0f);
    // Read after the rate change, which makes the new period visible in the next step alone.
    // Ticking exactly at the due time keeps lateness out of the sum.
    const std::int64_t before = p->nextTickNs;
    shim::tickPlayerAt(p.get(), false, before);
    EXPECT_EQ(p->nextTickNs, before + 16666666);
}

TEST(Player, FreshUnidentifiedPlayerReportsTheDefaults) {
    testfiles::ProcessLogTail tail;
    PlayerHandle p = makePlayer("menus/main.swf");
    const PlayerProperties* props = YoxiPlayerProperties(p.get());
    EXPECT_EQ(props->stageWidth, 1280);
    EXPECT_EQ(props->stageHeight, 720);
    EXPECT_EQ(props->frameRate, 30.0f);
    EXPECT_EQ(props->movieFrameRate, 30.0f);
    EXPECT_EQ(props->tickCount, 0);
    EXPECT_EQ(props->constantNine, 9);
    EXPECT_EQ(props->elapsedSeconds, 0.0);
    EXPECT_EQ(props->lastTickSeconds, 0.0);
    // This stays at 1/60 although the frame rate is 30, so it must not be derived from the movie's
    // rate.
    EXPECT_EQ(props->secondsPerDrawnFrame, 1.0 / 60.0);
    EXPECT_EQ(p->sceneName, "menus/main.swf");
    EXPECT_EQ(p->root->name, u"root");
    EXPECT_TRUE(p->root->children.empty());
    EXPECT_EQ(p->displayWidth, 1280);
    EXPECT_EQ(YoxiPlayerGetValid(p.get()), 1);
    EXPECT_EQ(testfiles::withoutRegistryLine(tail.text()),
              "player create: UNIDENTIFIED swf size=0 hint=menus/main.swf\n");
}

TEST(Player, CreateFromMemoryReadsOnlyTheHintOfTheSetupRecord) {
    testfiles::ProcessLogTail tail;
    const char* hint = "hud.swf";
    unsigned char setup[64];
    // The filler makes a read of any other field show up as garbage. The hint pointer at offset 56
    // fills the last 8 bytes of the 64 on a 64-bit host.
    std::memset(setup, 0xEE, sizeof setup);
    std::memcpy(setup + 56, &hint, sizeof hint);
    const unsigned char movie[5] = {'F', 'W', 'S', 9, 0};
    PlayerHandle a(YoxiPlayerCreateFromMemory(movie, sizeof movie, setup));
    EXPECT_EQ(a->sceneName, "hud.swf");
    const char* none = nullptr;
    std::memcpy(setup + 56, &none, sizeof none);
    PlayerHandle b(YoxiPlayerCreateFromMemory(movie, sizeof movie, setup));
    // A null setup record is accepted and counts as an empty hint.
    PlayerHandle c(YoxiPlayerCreateFromMemory(nullptr, 0, nullptr));
    EXPECT_EQ(b->sceneName, "");
    EXPECT_EQ(testfiles::withoutRegistryLine(tail.text()),
              "player create: UNIDENTIFIED swf size=5 hint=hud.swf\n"
              "player create: UNIDENTIFIED swf size=5 hint=\n"
              "player create: UNIDENTIFIED swf size=0 hint=\n");
}

TEST(Player, SettersStoreValuesUncheckedAndGotoFrameTouchesOnlyTheRoot) {
    PlayerHandle p = makePlayer("setters");
    YoxiPlayerSetStageSize(p.get(), -1, 0);
    YoxiPlayerSetDisplaySize(p.get(), 3840, -2160);
    YoxiPlayerSetFrameRate(p.get(), std::numeric_limits<float>::quiet_NaN());
    YoxiPlayerGotoFrameRS(p.get(), -7);
    // Only the address matters: the library hands it back unchanged, and the value is not read
    // here.
    int token;
    YoxiPlayerSetUserdata(p.get(), &token);
    EXPECT_EQ(p->stageWidth, -1);
    EXPECT_EQ(p->stageHeight, 0);
    EXPECT_EQ(p->displayWidth, 3840);
    EXPECT_EQ(p->displayHeight, -2160);
    EXPECT_TRUE(std::isnan(p->frameRate));
    EXPECT_EQ(p->root->currentFrame, -7);
    EXPECT_EQ(YoxiPlayerGetUserdata(p.get()), &token);
    // Nonzero filler shows which words the call overwrites.
    uint32_t rgb[4] = {7, 7, 7, 7};
    YoxiPlayerGetBackgroundColor(p.get(), rgb);
    EXPECT_EQ(rgb[0], 0u);
    EXPECT_EQ(rgb[1], 0u);
    EXPECT_EQ(rgb[2], 0u);
    EXPECT_EQ(rgb[3], 7u);  // exactly twelve bytes written
}

TEST(Player, AnimationEndRuleLogsTheInitTickLine) {
    // Without a callback installed the emit is silent; the tick's own log
    // line still names the scene on every initialising tick.
    testfiles::ProcessLogTail tail;
    PlayerHandle p = makePlayer("IntroLogo");
    for (int i = 0; i < 90; ++i) YoxiPlayerTickRS(p.get());
    YoxiPlayerInitializeAndTickRS(p.get());
    // The initialising call counts as one ordinary tick: 90 + 1.
    EXPECT_EQ(p->tickCount, 91);
    EXPECT_NE(tail.text().find("init tick: IntroLogo\n"), std::string::npos);
}

TEST(PlayerHandles, NullStaleAndForeignHandlesGetTheNullResult) {
    int foreign = 0;
    // Held raw because an owning handle would destroy it a second time. No player is created
    // afterwards in this test, so the freed address cannot become a live player again.
    YoxiPlayer* stale = YoxiPlayerCreateFromFileAndPlay("stale");
    YoxiPlayerDestroy(stale);
    // The last handle points at a lone int, so a handle has to be checked by address before any
    // field is touched.
    for (YoxiPlayer* bad :
         {static_cast<YoxiPlayer*>(nullptr), stale, reinterpret_cast<YoxiPlayer*>(&foreign)}) {
        YoxiPlayerDestroy(bad);  // a second destroy does nothing
        EXPECT_EQ(YoxiPlayerReadyToTick(bad), 0);
        YoxiPlayerTickRS(bad);
        YoxiPlayerInitializeAndTickRS(bad);
        YoxiPlayerPause(bad);
        YoxiPlayerPlay(bad);
        YoxiPlayerSetFrameRate(bad, 10.0f);
        YoxiPlayerGotoFrameRS(bad, 3);
        YoxiPlayerSetDisplaySize(bad, 1, 1);
        YoxiPlayerSetStageSize(bad, 1, 1);
        YoxiPlayerSetUserdata(bad, &foreign);
        YoxiPlayerDraw(bad);
        EXPECT_EQ(YoxiPlayerGetUserdata(bad), nullptr);
        EXPECT_EQ(YoxiPlayerGetValid(bad), 0);
        const PlayerProperties* props = YoxiPlayerProperties(bad);
        // Callers get a readable record of 48 zero bytes rather than null, so they can read fields
        // without checking first.
        ASSERT_NE(props, nullptr);
        const auto* bytes = reinterpret_cast<const unsigned char*>(props);
        for (int i = 0; i < 48; ++i) EXPECT_EQ(bytes[i], 0);
    }
    EXPECT_EQ(foreign, 0);
    YoxiPlayerGetBackgroundColor(nullptr, nullptr);
}

TEST(PlayerList, ListsLivePlayersInCreationOrder) {
    PlayerHandle a = makePlayer("a");
    PlayerHandle b = makePlayer("b");
    // A local copy, so the iterators stay valid. Only the relative order of the two is compared,
    // which tolerates other live players in the list.
    const std::vector<YoxiPlayer*> listed = shim::livePlayers();
    const auto ia = std::find(listed.begin(), listed.end(), a.get());
    const auto ib = std::find(listed.begin(), listed.end(), b.get());
    ASSERT_NE(ia, listed.end());
    ASSERT_NE(ib, listed.end());
    EXPECT_LT(ia, ib);
    // Ownership is given up first so that the handle does not destroy the player again; afterwards
    // the pointer serves only as an address to look up.
    YoxiPlayer* raw = a.release();
    YoxiPlayerDestroy(raw);
    EXPECT_FALSE(shim::isLivePlayer(raw));
    EXPECT_TRUE(shim::isLivePlayer(b.get()));
}

}  // namespace
