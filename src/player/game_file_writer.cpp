#include "game_file_writer.h"

#include "path_look.h"

namespace shim {

namespace {

std::string refusalOf(const std::string& part, PathLook look) {
    switch (look) {
        case PathLook::Outside: return part + " leads outside the game directory";
        case PathLook::LinkToNothing: return part + " is a link to nothing";
        default: return std::string();
    }
}

}  // namespace

std::string gameDirectoryRefusal(const std::string& directory) {
    // Every directory on the way, then the place itself.
    for (std::size_t at = directory.find_first_of("/\\"); at != std::string::npos;
         at = directory.find_first_of("/\\", at + 1)) {
        const std::string part = directory.substr(0, at);
        const std::string refusal = refusalOf(part, lookAtPath(part));
        if (!refusal.empty()) return refusal;
    }
    return refusalOf(directory, lookAtPath(directory));
}

std::FILE* openInsideGameDirectory(const std::string& path, const char* mode,
                                   std::string& refusal) {
    refusal = gameDirectoryRefusal(path);
    if (!refusal.empty()) return nullptr;
    if (lookAtPath(path) == PathLook::Missing) {
        const NewFile made = createNewFile(path);
        // Taken though nothing was seen: on Wine a link to nothing is not
        // seen at all.
        if (made == NewFile::Taken && lookAtPath(path) == PathLook::Missing) {
            refusal = path + " is a link to nothing";
        }
        if (made != NewFile::Created) return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

}  // namespace shim
