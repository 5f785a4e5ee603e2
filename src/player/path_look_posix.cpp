/*
 * Classifies a path by comparing its fully resolved form with that of the working directory, and
 * creates files in a single step that fails when anything is already there.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "path_look.h"

namespace shim {

namespace {

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

}  // namespace

PathLook lookAtPath(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself, so a link to nothing gets past this line and is told apart
    // below.
    if (::lstat(path.c_str(), &info) != 0) return PathLook::Missing;
    const std::string resolved = realPath(path);
    if (resolved.empty())
        return S_ISLNK(info.st_mode) ? PathLook::LinkToNothing : PathLook::Outside;
    const std::string root = realPath(".");
    if (root.empty()) return PathLook::Outside;
    // The separator test keeps siblings out: with root /game, /game2/a shares the prefix but has
    // '2' at index 5, so it is Outside.
    const bool inside = resolved == root || (resolved.size() > root.size() &&
                                             resolved.compare(0, root.size(), root) == 0 &&
                                             (root == "/" || resolved[root.size()] == '/'));
    return inside ? PathLook::Inside : PathLook::Outside;
}

NewFile createNewFile(const std::string& path) {
    // O_EXCL fails on any link, a dangling one included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return errno == EEXIST ? NewFile::Taken : NewFile::Failed;
    ::close(fd);
    return NewFile::Created;
}

}  // namespace shim
