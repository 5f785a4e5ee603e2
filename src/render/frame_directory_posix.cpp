#include "frame_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

namespace shim {

FrameDirectoryLook lookAtFrameDirectory(const std::string& directory) {
    FrameDirectoryLook look;
    struct stat info;
    if (stat(directory.c_str(), &info) != 0) {
        // A path component is missing or is a file: no file below it opens.
        if (errno == ENOENT || errno == ENOTDIR) look.kind = FrameDirectoryLook::Kind::Missing;
        return look;
    }
    if (!S_ISDIR(info.st_mode)) {
        look.kind = FrameDirectoryLook::Kind::Missing;
        return look;
    }
    look.kind = FrameDirectoryLook::Kind::Directory;
    const std::int64_t seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    look.modified = static_cast<std::uint64_t>(seconds) * 1000000000u +
                    static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A time in the future (a clock set back) is not settled either.
    look.settled = static_cast<std::int64_t>(now.tv_sec) - seconds >=
                   static_cast<std::int64_t>(kFrameDirectorySettleSeconds);
    return look;
}

}  // namespace shim
