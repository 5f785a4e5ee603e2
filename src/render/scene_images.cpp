#include "scene_images.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frame_directory.h"
#include "game_path.h"
#include "image_variants.h"
#include "object_node.h"
#include "shim_log.h"
#include "text_format.h"

namespace shim {

namespace {

// Frame paths are cut to the runtime's 512-byte buffer. A cut path may end in
// a part of a name that reads as ".." or a device ("..x" cut to "..", "CONx"
// to "CON"): gameFileOpens refuses those as any path outside the game
// directory.
constexpr std::size_t kFramePathLimit = 511;
// A directory that cannot be listed (the file system denies it) has its
// frame files tried one by one: the current frame's, then at most this
// many from frame 1.
constexpr std::int32_t kUnlistedProbedFrames = 16;

std::string frameFilePath(const std::string& directory, std::int32_t frame) {
    std::string path = formatText("%s/%d.png", directory.c_str(), frame);
    if (path.size() > kFramePathLimit) path.resize(kFramePathLimit);
    return path;
}

// The name a frame's file has inside the directory once its path is cut to
// the limit: `room` is what the limit leaves after "<directory>/".
std::string frameFileName(std::int32_t frame, std::size_t room) {
    std::string name = formatText("%d.png", frame);
    if (name.size() > room) name.resize(room);
    return name;
}

// The smallest frame from 1 up whose (cut) file name is `name`; 0 for none.
// A name that is whole ("<n>.png") is frame n's; one that fills the room
// exactly may be a cut one: "<n>" followed by the start of ".png".
std::int32_t smallestFrameNamed(const std::string& name, std::size_t room) {
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    if (digits == 0 || digits > 10 || name[0] == '0') return 0;
    const std::int64_t value = std::stoll(name.substr(0, digits));
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
    static const std::string kSuffix = ".png";
    const std::string rest = name.substr(digits);
    const bool whole = rest == kSuffix && name.size() <= room;
    const bool cut = name.size() == room && rest.size() <= kSuffix.size() &&
                     kSuffix.compare(0, rest.size(), rest) == 0;
    return whole || cut ? static_cast<std::int32_t>(value) : 0;
}

// What one frame directory held when it was last listed.
struct FrameDirectoryMemory {
    std::uint64_t lookedAtInDraw = 0;
    // Counted among the directories that are looked at in every draw.
    bool lookedAtEachDraw = false;
    FrameDirectoryLook look;
    bool listed = false;
    std::unordered_set<std::string> names;
    // The smallest frame number some file in it stands for (0: none).
    std::int32_t smallestFrame = 0;
    // Paths already answered from this listing, by current frame and frame
    // count.
    std::unordered_map<std::uint64_t, std::string> answers;
};

struct SceneImages {
    std::uint64_t draw = 1;
    // Whether a watched frame directory may have changed since the last
    // draw that asked: while none did, settled directories are not
    // looked at. Asked once per draw, and only by a draw that shows a frame
    // directory.
    bool filesMayHaveChanged = true;
    bool askedInThisDraw = false;
    // How many remembered directories are looked at again in every draw
    // (not listed, or changed too recently for their time to tell), and
    // whether some node's frame files are opened at every draw (a text too
    // long for a frame name): while either holds, answers change any draw.
    std::size_t lookedAtEachDraw = 0;
    bool opensEachDraw = false;
    std::uint64_t answersVersion = 1;
    std::uint64_t versionDraw = 0;
    std::unordered_map<std::string, FrameDirectoryMemory> directories;
    // Frame directories outside the game directory, each logged once.
    std::unordered_set<std::string> refused;
};

SceneImages& sceneImages() {
    static SceneImages* instance = new SceneImages();  // kept to process exit
    return *instance;
}

void listDirectory(const std::string& directory, std::size_t room, FrameDirectoryMemory& memory) {
    std::vector<std::string> names;
    memory.listed = listFrameDirectory(directory, names);
    memory.answers.clear();
    memory.names.clear();
    memory.smallestFrame = 0;
    if (!memory.listed) return;
    for (std::string& name : names) {
        const std::int32_t frame = smallestFrameNamed(name, room);
        if (frame > 0 && (memory.smallestFrame == 0 || frame < memory.smallestFrame))
            memory.smallestFrame = frame;
        memory.names.insert(std::move(name));
    }
}

// Asks the platform, once per draw, whether a watched frame directory may
// have changed.
void askOncePerDraw(SceneImages& images) {
    if (images.askedInThisDraw) return;
    images.filesMayHaveChanged = gameFilesMayHaveChanged();
    images.askedInThisDraw = true;
}

// Keeps the count of directories looked at in every draw.
void countLooks(SceneImages& images, FrameDirectoryMemory& memory) {
    const bool eachDraw = !(memory.listed && memory.look.settled);
    if (eachDraw == memory.lookedAtEachDraw) return;
    memory.lookedAtEachDraw = eachDraw;
    if (eachDraw) {
        ++images.lookedAtEachDraw;
    } else {
        --images.lookedAtEachDraw;
    }
}

// The memory of a directory, brought up to date for this draw: one look at
// its modification time per draw, and a listing only when that time moved
// or is too recent (or in the future) to show the next change.
FrameDirectoryMemory& directoryMemory(const std::string& directory, std::size_t room) {
    SceneImages& images = sceneImages();
    FrameDirectoryMemory& memory = images.directories[directory];
    if (memory.lookedAtInDraw == images.draw) return memory;
    memory.lookedAtInDraw = images.draw;
    askOncePerDraw(images);
    if (!images.filesMayHaveChanged && memory.listed && memory.look.settled) return memory;
    const FrameDirectoryLook look = lookAtFrameDirectory(directory);
    const bool unchanged = memory.listed && look.kind == memory.look.kind &&
                           look.modified == memory.look.modified && look.settled &&
                           memory.look.settled;
    memory.look = look;
    if (look.kind != FrameDirectoryLook::Kind::Directory) {
        memory.listed = false;
        memory.answers.clear();
        memory.names.clear();
        memory.smallestFrame = 0;
    } else if (!unchanged) {
        listDirectory(directory, room, memory);
    }
    countLooks(images, memory);
    return memory;
}

// A directory the platform could not look into: its frame files are tried
// one by one, a bounded number of them.
std::string probeFrameFiles(const YoxiObjectNode& node, std::int32_t last) {
    std::string path = frameFilePath(node.image, node.currentFrame);
    if (gameFileOpens(path)) return path;
    if (node.totalFrames < 0) return std::string();
    const std::int32_t probed = std::min(last, kUnlistedProbedFrames);
    for (std::int32_t i = 1; i <= probed; ++i) {
        path = frameFilePath(node.image, i);
        if (gameFileOpens(path)) return path;
    }
    return std::string();
}

// Whether a frame directory lies outside the game directory (or names a
// device), in which case no frame file inside it is looked for.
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
    if (namesImageFile(image)) return image;
    if (frameDirectoryRefused(image)) return std::string();
    if (image.size() + 1 >= kFramePathLimit) {
        // So long a text leaves no room for a frame's name: every frame's
        // path is the same file, the text's first bytes, wherever it lies.
        const std::string path = frameFilePath(image, node.currentFrame);
        sceneImages().opensEachDraw = true;
        return gameFileOpens(path) ? path : std::string();
    }
    const std::size_t room = kFramePathLimit - image.size() - 1;
    const std::int32_t last =
        std::min(std::max<std::int32_t>(1, node.totalFrames), kMaxProbedFrames);

    FrameDirectoryMemory& memory = directoryMemory(image, room);
    // No frame file opens in a directory that does not exist.
    if (memory.look.kind == FrameDirectoryLook::Kind::Missing) return std::string();
    if (!memory.listed) return probeFrameFiles(node, last);
    const std::uint64_t key =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(node.currentFrame)) << 32 |
        static_cast<std::uint32_t>(node.totalFrames);
    const auto known = memory.answers.find(key);
    if (known != memory.answers.end()) return known->second;
    std::string path;
    if (memory.names.count(frameFileName(node.currentFrame, room)) != 0) {
        path = frameFilePath(image, node.currentFrame);
    } else if (node.totalFrames >= 0 && memory.smallestFrame > 0 && memory.smallestFrame <= last) {
        path = frameFilePath(image, memory.smallestFrame);
    }
    memory.answers.emplace(key, path);
    return path;
}

void beginImageDraw() {
    SceneImages& images = sceneImages();
    ++images.draw;
    images.askedInThisDraw = false;
}

std::uint64_t frameAnswersVersion() {
    SceneImages& images = sceneImages();
    if (images.versionDraw != images.draw) {
        images.versionDraw = images.draw;
        askOncePerDraw(images);
        if (images.filesMayHaveChanged || images.lookedAtEachDraw != 0 || images.opensEachDraw)
            ++images.answersVersion;
    }
    return images.answersVersion;
}

void resetSceneImagesForTesting() {
    SceneImages& images = sceneImages();
    images.directories.clear();
    images.refused.clear();
    images.filesMayHaveChanged = true;
    images.lookedAtEachDraw = 0;
    images.opensEachDraw = false;
    ++images.answersVersion;
}

}  // namespace shim
