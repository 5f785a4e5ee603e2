#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "frame_directory.h"

namespace shim {

FrameDirectoryLook lookAtFrameDirectory(const std::string& directory) {
    FrameDirectoryLook look;
    struct stat info;
    if (stat(directory.c_str(), &info) != 0) {
        // A path component is missing or is a file, or the name is too long
        // to open: no file below it opens.
        if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
            look.kind = FrameDirectoryLook::Kind::Missing;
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

// The host build does not watch: every directory is looked at each draw.
bool gameFilesMayHaveChanged() { return true; }

std::uint64_t gameFileChangesReported() { return 0; }

void stopWatchingGameFiles() {}

bool listFrameDirectory(const std::string& directory, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info;
            const std::string path = directory + "/" + name;
            folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (!folder) names.push_back(name);
    }
    closedir(dir);
    return true;
}

}  // namespace shim
