// How a node's image text names the file it shows.
#pragma once

#include <string>

namespace shim {

struct YoxiObjectNode;

// When the current frame's file is missing, the first frame file among
// frames 1 to this many (or the node's frame count, if fewer) is shown.
constexpr int kMaxProbedFrames = 10000;

// The image file the node shows now, or empty. An image text ending in
// ".png" is the file itself; any other names a directory of frame files
// "<image>/<frame>.png": the current frame's file, else the first frame file
// that exists (none when the directory is missing).
//
// A frame directory is listed once and its listing remembered while its
// modification time stays the same: it is looked at again (its time, and a
// new listing when that moved) at most once per draw (see beginImageDraw),
// and only when the platform reports that a frame directory it watches (or
// the folder holding one) changed, or the directory changed too recently for
// its time to tell; so a frame file added or removed while the game runs is
// seen by the first draw after the platform reported it (a moment after the
// change), and an unchanged directory costs nothing. No file is probed per
// frame, so the cost does not grow with the frame count a node claims.
std::string resolveNodeImagePath(const YoxiObjectNode& node);

// Starts a draw: each frame directory is looked at again, once, the next
// time one of its frames is resolved.
void beginImageDraw();

// A number that stays the same from one draw to the next while no answer of
// resolveNodeImagePath for a frame directory can have changed: no watched
// frame directory was reported changed, and no directory is of
// the kind looked at in every draw (missing, unlisted or changed too
// recently). A caller may keep a node's answer while the number stays (the
// same image text, frame and frame count give the same path); the first
// call of a draw asks the platform, as a draw that resolves a frame does.
std::uint64_t frameAnswersVersion();

// Tests only: forgets every remembered answer.
void resetSceneImagesForTesting();

}  // namespace shim
