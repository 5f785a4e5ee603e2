// Whether a frame-image directory can hold any frame file at all.
#pragma once

#include <string>

namespace shim {

// True when no file "<directory>/<n>.png" can be opened because the
// directory itself is missing or is not a directory. False when it is a
// directory, and whenever the platform cannot tell (a denied lookup, say):
// then the frame files are tried one by one as usual.
//
// Lets a node whose image directory is missing skip the search through its
// frame numbers: the search would open and fail once per frame, on every
// draw.
bool frameDirectoryIsMissing(const std::string& directory);

}  // namespace shim
