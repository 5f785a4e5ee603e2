// What a path of the game directory leads to once links are followed: the
// library checks this before it writes, so that a link a stranger's game
// directory holds cannot make it write elsewhere.
#pragma once

#include <string>

namespace shim {

enum class PathLook {
    Missing,        // nothing there (nor a link)
    Inside,         // it is, or leads to, a place inside the working directory
    Outside,        // it leads out of the working directory
    LinkToNothing,  // a link whose target does not exist
};

// Looks at `path` (relative to the working directory, the game directory).
PathLook lookAtPath(const std::string& path);

enum class NewFile {
    Created,
    Taken,   // something is there, a link to nothing included
    Failed,  // not made for another reason (no such directory, no right)
};

// Creates an empty file at `path`, only when nothing is there: never through
// a link, dangling ones included.
NewFile createNewFile(const std::string& path);

}  // namespace shim
