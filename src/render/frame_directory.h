// What the file system says about a frame-image directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shim {

struct FrameDirectoryLook {
    enum class Kind {
        Directory,  // a directory: frame files may be in it
        Missing,    // missing, or not a directory: no frame file below it opens
        Unknown,    // the platform cannot tell (a denied lookup, say)
    };
    Kind kind = Kind::Unknown;
    // The directory's modification time (platform units); it changes when a
    // file in it is added, removed or renamed. Meaningful for Directory.
    std::uint64_t modified = 0;
    // True when the modification time is far enough in the past that any
    // later change shows as a different time. A file system stores times
    // coarsely (to a tick, or to two seconds), so two changes close together
    // may leave the same time.
    bool settled = false;
};

// Looks at the directory once (its kind and modification time). On Windows
// a directory found is watched from then on (see gameFilesMayHaveChanged).
FrameDirectoryLook lookAtFrameDirectory(const std::string& directory);

// The names of the files (not folders) in the directory, read in one
// listing; false when it cannot be listed. Where the platform opens names
// case-blind (Windows), they come back in ASCII lower case, so that they
// compare with the frame file names the library makes as the file system
// would.
bool listFrameDirectory(const std::string& directory, std::vector<std::string>& names);

// Whether a file or folder may have been added, removed or renamed in a
// frame directory looked at or listed (or such a directory made, removed or
// renamed) since the last call. True at the first call, and always where
// the platform cannot watch for changes; false only when it is certain that
// nothing changed. On Windows each such directory, and the directory that
// holds it, has a change notification that the system's thread pool waits
// on and counts, so a call that finds nothing changed asks the system
// nothing. A change is reported once it is counted, a moment after it was
// made (see gameFileChangesReported). The watches start again after
// stopWatchingGameFiles and when the working directory changed.
bool gameFilesMayHaveChanged();

// How many changes the watches have counted since the process started
// (always 0 where the platform does not watch). Tests wait for it to move
// after they change a directory.
std::uint64_t gameFileChangesReported();

// Ends every watch (when the last player is destroyed): each wait ends once
// a callback that runs has returned, then its handles are closed and the
// module is no longer held. Safe from any thread, except a callback of the
// watches.
void stopWatchingGameFiles();

// True when no file "<directory>/<n>.png" can be opened because the
// directory itself is missing or is not a directory. False when it is a
// directory, and whenever the platform cannot tell: then the frame files are
// tried one by one as usual.
inline bool frameDirectoryIsMissing(const std::string& directory) {
    return lookAtFrameDirectory(directory).kind == FrameDirectoryLook::Kind::Missing;
}

// How long after its last change a directory's modification time is trusted
// to show the next change.
constexpr std::uint64_t kFrameDirectorySettleSeconds = 3;

}  // namespace shim
