#include "scene_images.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "frame_directory.h"
#include "game_path.h"
#include "object_node.h"
#include "shim_log.h"
#include "text_format.h"

namespace shim {

namespace {

// Frame paths are cut to the runtime's 512-byte buffer.
constexpr std::size_t kFramePathLimit = 511;
// "/-2147483648.png": the longest text a frame number adds.
constexpr std::size_t kLongestFrameSuffix = 16;

std::string frameFilePath(const std::string& directory, std::int32_t frame) {
    std::string path = formatText("%s/%d.png", directory.c_str(), frame);
    if (path.size() > kFramePathLimit) path.resize(kFramePathLimit);
    return path;
}

bool fileOpens(const std::string& path) {
    // A frame path cut to the buffer may end in a part of a name that reads
    // as ".." or a device ("..x" cut to "..", "CONx" to "CON").
    if (gamePathRefusal(path) != nullptr) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

// What one frame directory held when it was last looked at.
struct FrameDirectoryMemory {
    std::uint64_t lookedAtInDraw = 0;
    FrameDirectoryLook look;
    // Whether "<directory>/<frame>.png" opens, by frame number.
    std::unordered_map<std::int32_t, bool> frameOpens;
    // The first frame file that opens among frames 1 to n (0: none), by n.
    std::unordered_map<std::int32_t, std::int32_t> firstFrameUpTo;
};

struct SceneImages {
    std::uint64_t draw = 1;
    std::unordered_map<std::string, FrameDirectoryMemory> directories;
    // Frame directories outside the game directory, each logged once.
    std::unordered_set<std::string> refused;
};

SceneImages& sceneImages() {
    static SceneImages* instance = new SceneImages();  // kept to process exit
    return *instance;
}

// The memory of a directory, brought up to date for this draw. Answers
// stay only while the directory keeps a settled modification time.
FrameDirectoryMemory& directoryMemory(const std::string& directory) {
    SceneImages& images = sceneImages();
    FrameDirectoryMemory& memory = images.directories[directory];
    if (memory.lookedAtInDraw != images.draw) {
        const FrameDirectoryLook look = lookAtFrameDirectory(directory);
        if (look.kind != memory.look.kind || look.modified != memory.look.modified ||
            !look.settled || !memory.look.settled) {
            memory.frameOpens.clear();
            memory.firstFrameUpTo.clear();
        }
        memory.look = look;
        memory.lookedAtInDraw = images.draw;
    }
    return memory;
}

bool remembers(const FrameDirectoryMemory& memory) {
    return memory.look.kind == FrameDirectoryLook::Kind::Directory && memory.look.settled;
}

bool frameOpens(FrameDirectoryMemory& memory, const std::string& directory, std::int32_t frame) {
    if (!remembers(memory)) return fileOpens(frameFilePath(directory, frame));
    const auto known = memory.frameOpens.find(frame);
    if (known != memory.frameOpens.end()) return known->second;
    const bool opens = fileOpens(frameFilePath(directory, frame));
    memory.frameOpens.emplace(frame, opens);
    return opens;
}

std::int32_t firstFrameThatOpens(FrameDirectoryMemory& memory, const std::string& directory,
                                 std::int32_t last) {
    if (remembers(memory)) {
        const auto known = memory.firstFrameUpTo.find(last);
        if (known != memory.firstFrameUpTo.end()) return known->second;
    }
    std::int32_t found = 0;
    for (std::int32_t i = 1; i <= last && found == 0; ++i) {
        // Each probe goes straight to the file system: remembering thousands
        // of missing frames would cost more than the one answer below.
        if (fileOpens(frameFilePath(directory, i))) found = i;
    }
    if (remembers(memory)) memory.firstFrameUpTo.emplace(last, found);
    return found;
}

// A directory text so long that frame paths are cut may name files
// elsewhere: those are tried one by one, every time.
std::string resolveCutFramePath(const YoxiObjectNode& node) {
    const std::string& image = node.image;
    std::string path = frameFilePath(image, node.currentFrame);
    if (fileOpens(path)) return path;
    if (node.totalFrames < 0) return std::string();
    const std::int32_t last =
        std::min(std::max<std::int32_t>(1, node.totalFrames), kMaxProbedFrames);
    for (std::int32_t i = 1; i <= last; ++i) {
        path = frameFilePath(image, i);
        if (fileOpens(path)) return path;
    }
    return std::string();
}

// Whether a frame directory lies outside the game directory (or names a
// device), in which case no frame file inside it is probed.
bool frameDirectoryRefused(const std::string& directory) {
    const char* refusal = gamePathRefusal(directory);
    if (refusal == nullptr) return false;
    if (sceneImages().refused.insert(directory).second) {
        shimLog("image refused: %s (%s)", directory.c_str(), refusal);
    }
    return true;
}

}  // namespace

std::string resolveNodeImagePath(const YoxiObjectNode& node) {
    const std::string& image = node.image;
    if (image.empty()) return std::string();
    // A single file is checked where it is opened (the texture cache).
    if (image.size() > 4 && image.compare(image.size() - 4, 4, ".png") == 0) return image;
    if (frameDirectoryRefused(image)) return std::string();
    if (image.size() + kLongestFrameSuffix > kFramePathLimit) return resolveCutFramePath(node);

    FrameDirectoryMemory& memory = directoryMemory(image);
    // No frame file opens in a directory that does not exist.
    if (memory.look.kind == FrameDirectoryLook::Kind::Missing) return std::string();
    if (frameOpens(memory, image, node.currentFrame)) {
        return frameFilePath(image, node.currentFrame);
    }
    if (node.totalFrames < 0) return std::string();
    const std::int32_t last =
        std::min(std::max<std::int32_t>(1, node.totalFrames), kMaxProbedFrames);
    const std::int32_t first = firstFrameThatOpens(memory, image, last);
    return first == 0 ? std::string() : frameFilePath(image, first);
}

void beginImageDraw() { ++sceneImages().draw; }

void resetSceneImagesForTesting() {
    sceneImages().directories.clear();
    sceneImages().refused.clear();
}

}  // namespace shim
