#include "frame_playback.h"

#include <algorithm>
#include <cmath>

#include "player_record.h"

namespace shim {

namespace {

// The clock is a sum of measured intervals in double precision: a time that
// is a whole number of frames may come out a hair below it.
constexpr double kFrameEpsilon = 1e-9;

}  // namespace

std::int32_t playedFrame(double seconds, double framesPerSecond, std::int32_t totalFrames,
                         bool loop) {
    if (totalFrames <= 1 || !(framesPerSecond > 0.0) || !(seconds > 0.0)) return 1;
    const double elapsed = std::floor(seconds * framesPerSecond + kFrameEpsilon);
    if (!(elapsed >= 0.0)) return 1;
    const double total = static_cast<double>(totalFrames);
    if (!loop) return elapsed >= total - 1.0 ? totalFrames : 1 + static_cast<std::int32_t>(elapsed);
    // fmod is exact also for a count beyond any integer (a huge rate); an
    // infinite rate has no place in the loop.
    if (!std::isfinite(elapsed)) return 1;
    return 1 + static_cast<std::int32_t>(std::fmod(elapsed, total));
}

void startFramePlay(YoxiPlayer& player, const NodeRef& node, double framesPerSecond, bool loop) {
    if (!node) return;
    auto& plays = player.framePlays;
    plays.erase(std::remove_if(plays.begin(), plays.end(),
                               [&](const FramePlay& p) { return p.node.lock() == node; }),
                plays.end());
    node->currentFrame = 1;
    node->playsFrames = true;
    FramePlay play;
    play.node = node;
    play.framesPerSecond = framesPerSecond;
    play.loop = loop;
    play.startSeconds = player.elapsedSeconds;
    plays.push_back(play);
}

void advanceFramePlays(YoxiPlayer& player) {
    auto& plays = player.framePlays;
    plays.erase(std::remove_if(plays.begin(), plays.end(),
                               [&](const FramePlay& play) {
                                   const NodeRef node = play.node.lock();
                                   if (!node || !node->playsFrames) return true;
                                   node->currentFrame = playedFrame(
                                       player.elapsedSeconds - play.startSeconds,
                                       play.framesPerSecond, node->totalFrames, play.loop);
                                   if (play.loop || node->currentFrame < node->totalFrames) {
                                       return false;
                                   }
                                   node->playsFrames = false;  // held at its last frame
                                   return true;
                               }),
                plays.end());
}

}  // namespace shim
