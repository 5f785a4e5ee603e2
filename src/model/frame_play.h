// A node whose frames the scene plays (a bundle's "P" line): from frame 1 at
// a number of frames per second of the player's measured clock, once up to
// the last frame or in a loop.
#pragma once

#include <memory>

namespace shim {

struct YoxiObjectNode;

struct FramePlay {
    // Not owned: a node that leaves the tree ends its play.
    std::weak_ptr<YoxiObjectNode> node;
    double framesPerSecond = 0.0;
    bool loop = false;
    // The player's elapsed seconds when the play began.
    double startSeconds = 0.0;
};

}  // namespace shim
