#include "frame_directory.h"

#include <sys/stat.h>

#include <cerrno>

namespace shim {

bool frameDirectoryIsMissing(const std::string& directory) {
    struct stat info;
    if (stat(directory.c_str(), &info) == 0) return !S_ISDIR(info.st_mode);
    // A path component is missing or is a file: no file below it opens.
    return errno == ENOENT || errno == ENOTDIR;
}

}  // namespace shim
