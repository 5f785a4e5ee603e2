// Frames that play while the game ticks: the frame for a time, once and in a
// loop, on the player's measured clock, and a game's write that ends a play.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "behaviour_fixture.h"
#include "focus.h"
#include "frame_playback.h"
#include "method_table.h"
#include "player.h"

namespace {

using behaviourtest::BehaviourTest;
using behaviourtest::numberArg;
using shim::NodeRef;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kMs = 1000000;

TEST(FramePlayback, FrameForATime) {
    // 1e6 s at 30 fps is 3e7 whole frames: 3e7 mod 7 = 2, so frame 3.
    const struct {
        double seconds, fps;
        std::int32_t total;
        bool loop;
        std::int32_t frame;
    } cases[] = {
        {0.0, 10, 4, false, 1},
        {0.099, 10, 4, false, 1},
        {0.1, 10, 4, false, 2},
        {0.3, 10, 4, false, 4},
        {9.0, 10, 4, false, 4},
        {0.3, 10, 4, true, 4},
        {0.4, 10, 4, true, 1},
        {0.55, 10, 4, true, 2},
        {1e6, 30, 7, true, 3},
        {-1.0, 10, 4, false, 1},
        {kNaN, 10, 4, true, 1},
        {1.0, 0, 4, true, 1},
        {1.0, -5, 4, false, 1},
        {1.0, kNaN, 4, true, 1},
        {1.0, 10, 1, true, 1},
        {1.0, 10, 0, false, 1},
        {1.0, 1e300, 5, false, 5},
        {0.1 + 0.2, 10, 9, false, 4},
        {1.0, std::numeric_limits<double>::infinity(), 3, true, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shim::playedFrame(c.seconds, c.fps, c.total, c.loop), c.frame)
            << c.seconds << " s at " << c.fps << " fps, " << c.total
            << (c.loop ? " loop" : " once");
    }
}

class FramePlayTest : public BehaviourTest {
protected:
    // Ticks at the given milliseconds after the first tick (at t = 1 s).
    void tickAt(std::int64_t ms) { shim::tickPlayerAt(player, false, 1000 * kMs + ms * kMs); }

    NodeRef sprite(const char16_t* name, std::int32_t frames) {
        NodeRef node = child(root, name);
        node->totalFrames = frames;
        return node;
    }
};

TEST_F(FramePlayTest, OnceRisesToTheLastFrameAndLoopWraps) {
    NodeRef once = sprite(u"Intro", 4);
    NodeRef loop = sprite(u"Spinner", 3);
    NodeRef still = sprite(u"Still", 5);
    still->currentFrame = 2;
    shim::startFramePlay(*player, once, 10, false);
    shim::startFramePlay(*player, loop, 10, true);
    const struct {
        std::int64_t ms;
        std::int32_t once, loop;
    } ticks[] = {
        {0, 1, 1},  // the first tick measures nothing
        {50, 1, 1}, {100, 2, 2}, {250, 3, 3}, {300, 4, 1}, {420, 4, 2}, {5000, 4, 3},
    };
    for (const auto& t : ticks) {
        tickAt(t.ms);
        EXPECT_EQ(once->currentFrame, t.once) << t.ms << " ms";
        EXPECT_EQ(loop->currentFrame, t.loop) << t.ms << " ms";
        EXPECT_EQ(still->currentFrame, 2) << t.ms << " ms";  // no play: keeps its frame
    }
    EXPECT_FALSE(once->playsFrames);  // ended at its last frame
    EXPECT_EQ(player->framePlays.size(), 1u);
}

TEST_F(FramePlayTest, AGamesWriteOfTheFrameEndsThePlay) {
    auto methods = std::make_shared<shim::MethodTable>();
    methods->addAlias(u"gotoFrame", u"=currentFrame");
    player->methods = methods;
    NodeRef byValue = sprite(u"ByValue", 8);
    NodeRef byAlias = sprite(u"ByAlias", 8);
    NodeRef byFocus = sprite(u"ByFocus", 8);
    byFocus->propertyEntry(u"id") = shim::NodeValue::fromNumber(3);
    for (const NodeRef& n : {byValue, byAlias, byFocus}) shim::startFramePlay(*player, n, 10, true);
    tickAt(0);
    tickAt(200);
    EXPECT_EQ(byValue->currentFrame, 3);

    YoxiValuePath path;
    YoxiValuePathFromRef(&path, player, shim::refOf(byValue.get()));
    YoxiValueSetF64RS(&path, nullptr, "currentFrame", 6.0);
    call(byAlias, "gotoFrame", {numberArg(5)});
    // The focus marks its node's frame, which is not the game's write: the
    // play goes on over it.
    shim::setFocus(player, byFocus, false);
    EXPECT_EQ(byValue->currentFrame, 6);  // at once
    EXPECT_EQ(byAlias->currentFrame, 5);
    EXPECT_EQ(byFocus->currentFrame, 2);
    tickAt(500);
    EXPECT_EQ(byValue->currentFrame, 6);
    EXPECT_EQ(byAlias->currentFrame, 5);
    EXPECT_EQ(byFocus->currentFrame, 6);
    EXPECT_EQ(player->framePlays.size(), 1u);
}

TEST_F(FramePlayTest, ANodeThatLeavesTheTreeEndsItsPlay) {
    NodeRef node = sprite(u"Gone", 4);
    shim::startFramePlay(*player, node, 10, true);
    root->removeAllChildren();
    node.reset();
    tickAt(0);
    tickAt(200);
    EXPECT_TRUE(player->framePlays.empty());
}

}  // namespace
