#include "scene_images.h"

#include <algorithm>
#include <cstdio>

#include "frame_directory.h"
#include "object_node.h"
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
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

}  // namespace

std::string resolveNodeImagePath(const YoxiObjectNode& node) {
    const std::string& image = node.image;
    if (image.empty()) return std::string();
    if (image.size() > 4 && image.compare(image.size() - 4, 4, ".png") == 0) return image;

    std::string path = frameFilePath(image, node.currentFrame);
    if (fileOpens(path)) return path;
    if (node.totalFrames < 0) return std::string();
    // No frame file opens in a directory that does not exist. (A directory
    // text so long that frame paths are cut may name files elsewhere: those
    // are tried one by one.)
    if (image.size() + kLongestFrameSuffix <= kFramePathLimit && frameDirectoryIsMissing(image))
        return std::string();
    const std::int32_t last =
        std::min(std::max<std::int32_t>(1, node.totalFrames), kMaxProbedFrames);
    for (std::int32_t i = 1; i <= last; ++i) {
        path = frameFilePath(image, i);
        if (fileOpens(path)) return path;
    }
    return std::string();
}

}  // namespace shim
