// Frames that play: intros and looping animations advance their nodes'
// currentFrame while the game ticks the player, at their own frame rate of
// the player's measured clock, in whole frames. A game's write of a playing
// node's currentFrame takes effect at once and ends that node's play.
#pragma once

#include <cstdint>

#include "object_node.h"
#include "yoxi_shim.h"

namespace shim {

// Starts playing a node of the player's tree from frame 1, now (the player's
// elapsed seconds); a play the node had is replaced.
void startFramePlay(YoxiPlayer& player, const NodeRef& node, double framesPerSecond, bool loop);

// Sets every playing node's frame for the player's elapsed seconds; drops the
// plays that ended (a game's write of the frame, a node gone, a single play
// at its last frame).
void advanceFramePlays(YoxiPlayer& player);

// The frame a play shows after `seconds`: 1 plus the whole frames elapsed,
// held at `totalFrames` once, wrapped to 1 in a loop (1 for fewer than one
// frame, a rate that is not positive, or a time that is not).
std::int32_t playedFrame(double seconds, double framesPerSecond, std::int32_t totalFrames,
                         bool loop);

}  // namespace shim
