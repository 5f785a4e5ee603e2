// How a node's image text names the file it shows.
#pragma once

#include <string>

namespace shim {

struct YoxiObjectNode;

// Frame files probed at most per draw when the current frame's file is
// missing, however many frames a node claims.
constexpr int kMaxProbedFrames = 10000;

// The image file the node shows now, or empty. An image text ending in
// ".png" is the file itself; any other names a directory of frame files
// "<image>/<frame>.png": the current frame's file, else the first frame file
// that exists (none when the directory is missing).
//
// What the file system answered is remembered per directory and frame, as
// long as the directory's modification time stays the same: the directory
// is looked at again at most once per draw (see beginImageDraw), so a frame
// file added or removed while the game runs is seen by the next draw.
std::string resolveNodeImagePath(const YoxiObjectNode& node);

// Starts a draw: each frame directory is looked at again, once, the next
// time one of its frames is resolved.
void beginImageDraw();

// Tests only: forgets every remembered answer.
void resetSceneImagesForTesting();

}  // namespace shim
