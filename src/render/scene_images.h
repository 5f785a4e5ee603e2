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
// that exists (none when the directory is missing). Resolved afresh on every
// call.
std::string resolveNodeImagePath(const YoxiObjectNode& node);

}  // namespace shim
