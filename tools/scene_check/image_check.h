// The checks of the images a bundle names: the file or the frame directory
// exists, each PNG is sound and drawable, the frame count fits the frames a
// directory holds, and density variants ("X@2x.png") are exactly their
// factor times their 1x image.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "findings.h"
#include "png_check.h"

namespace authoring {

class ImageChecker {
public:
    ImageChecker(std::string gameDirectory, Reporter& report)
        : gameDirectory_(std::move(gameDirectory)), report_(report) {}

    // Checks the image text of the node line at file:line, whose node claims
    // `frames` frames. Returns the size of the image the node shows at its
    // first frame (not known when there is none). Each PNG file's own
    // problems are reported once, at the first line that names it.
    PngSize check(const std::string& file, int line, const std::string& image, std::int32_t frames);

    // The bytes the library decodes the checked images into (4 per pixel),
    // each file once, density variants left out.
    std::uint64_t decodedBytes() const { return decodedBytes_; }

private:
    PngSize checkFrameDirectory(const std::string& file, int line, const std::string& image,
                                std::int32_t frames);
    PngSize checkPng(const std::string& file, int line, const std::string& image);
    void checkVariants(const std::string& file, int line, const std::string& image,
                       const PngSize& size);
    std::string onDisk(const std::string& relative) const;

    std::string gameDirectory_;
    Reporter& report_;
    std::unordered_map<std::string, PngSize> checked_;  // by relative path
    std::uint64_t decodedBytes_ = 0;
};

}  // namespace authoring
