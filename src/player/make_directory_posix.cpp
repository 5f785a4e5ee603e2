/*
 * Makes a directory with POSIX mkdir, accepting one already there.
 */
#include <errno.h>
#include <sys/stat.h>

#include "make_directory.h"

namespace shim {

bool makeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    struct stat info {};
    // EEXIST also covers plain files, so stat decides.
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace shim
