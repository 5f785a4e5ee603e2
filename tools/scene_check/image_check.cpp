/*
 * Checks the image a node names and reports what would keep it from being drawn as intended. A
 * path is first screened for leaving the game directory, then located on disk, if need be under a
 * different case. Names ending in ".png" go straight to checkPng; others are taken as frame
 * directories, whose wanted frames each go through checkPng too. checkPng remembers every file by
 * relative path, so problems, density variants and decoded bytes are handled once however many
 * nodes share an image.
 */
#include "image_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <system_error>

#include "case_match.h"
#include "game_path.h"
#include "scene_images.h"
#include "text_format.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// Density variants the importer writes next to an image: "X@2x.png" to
// "X@4x.png".
constexpr int kMaxDensity = 4;

// Entries of a frame directory looked at, at most.
constexpr std::size_t kMaxDirectoryEntries = 100000;

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool endsWithPng(const std::string& image) {
    return image.size() >= 4 && image.compare(image.size() - 4, 4, ".png") == 0;
}

// The frame numbers n of the files "n.png" in a directory (n from 1, written
// without leading zeros).
std::set<std::int32_t> framesIn(const std::string& directory) {
    std::set<std::int32_t> frames;
    std::error_code error;
    fs::directory_iterator it(directory, error);
    std::size_t entries = 0;
    for (; !error && it != fs::directory_iterator() && entries < kMaxDirectoryEntries;
         it.increment(error), ++entries) {
        const std::string name = it->path().filename().string();
        // The length range runs from "1.png" (5 characters) to "2147483647.png" (14), so at most
        // ten digits are parsed and the 64-bit `n` cannot overflow. Refusing a leading '0' drops
        // both "0.png" and "01.png".
        if (name.size() < 5 || name.size() > 14 || !endsWithPng(name) || name[0] == '0') continue;
        std::int64_t n = 0;
        std::size_t i = 0;
        for (; i + 4 < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
            n = n * 10 + (name[i] - '0');
        // The digits must reach right up to the extension, so "12a.png" is ignored. Ten digits can
        // still exceed 32 bits: "9999999999.png" is dropped by the range test before the cast.
        if (i + 4 == name.size() && n <= 0x7FFFFFFF) frames.insert(static_cast<std::int32_t>(n));
    }
    return frames;
}

// Covers the factors 2 to 4 only; raising kMaxDensity means extending this as well, since any
// other factor reads "4 times".
const char* timesText(int k) { return k == 2 ? "twice" : k == 3 ? "3 times" : "4 times"; }

}  // namespace

std::string ImageChecker::onDisk(const std::string& relative) const {
    std::string path = relative;
    for (char& c : path)
        if (c == '\\') c = '/';
    // Without a directory, or with ".", the path stays relative to the working directory and needs
    // no prefix.
    if (gameDirectory_.empty() || gameDirectory_ == ".") return path;
    const char last = gameDirectory_.back();
    return gameDirectory_ + (last == '/' || last == '\\' ? "" : "/") + path;
}

PngSize ImageChecker::check(const std::string& file, int line, const std::string& image,
                            std::int32_t frames) {
    // Nothing outside the game directory is looked at, as the library opens
    // nothing there.
    if (const char* refusal = shim::gamePathRefusal(image)) {
        report_.error(file, line,
                      shim::formatText("image '%s' is refused (%s): the library opens only paths "
                                       "inside the game directory and draws nothing for it",
                                       image.c_str(), refusal));
        return {};
    }
    // The exact, lower-case ending decides how the name is treated: "a.PNG" is looked for as a
    // directory.
    const bool single = endsWithPng(image);
    const auto present = [&](const std::string& path) {
        return single ? isRegularFile(onDisk(path)) : isDirectory(onDisk(path));
    };
    std::string actual = image;
    if (!present(image)) {
        const std::string other = matchIgnoringCase(gameDirectory_, image);
        // The match ignores whether an entry is a file or a folder, so the result is tested again
        // for the kind wanted here.
        if (other.empty() || !present(other)) {
            report_.error(
                file, line,
                !single && isRegularFile(onDisk(image))
                    ? shim::formatText("image '%s' is a file but does not end in \".png\": it is "
                                       "read as a frame directory and nothing is drawn",
                                       image.c_str())
                    : shim::formatText(
                          single ? "image '%s' not found" : "frame directory '%s' not found",
                          image.c_str()));
            return {};
        }
        report_.warning(
            file, line,
            shim::formatText("%s '%s' is found only as '%s' (the case differs): "
                             "Windows and Wine open it, other systems do not",
                             single ? "image" : "frame directory", image.c_str(), other.c_str()));
        // From here on the spelling on disk is used, so the files open on case-sensitive systems
        // and the cache in checkPng has one key per real file.
        actual = other;
    }
    return single ? checkPng(file, line, actual) : checkFrameDirectory(file, line, actual, frames);
}

PngSize ImageChecker::checkFrameDirectory(const std::string& file, int line,
                                          const std::string& image, std::int32_t frames) {
    const std::set<std::int32_t> present = framesIn(onDisk(image));
    // Clamped to 1 up to kMaxProbedFrames, so a count of 0 or below still asks for frame 1 and a
    // huge count cannot stretch the loops below.
    const std::int32_t wanted =
        frames < 1 ? 1 : (frames > shim::kMaxProbedFrames ? shim::kMaxProbedFrames : frames);
    PngSize first;
    std::int32_t shown = 0;
    // The set iterates in ascending order, so the first number beyond `wanted` ends the loop and
    // `first` gets the size of the lowest frame present.
    for (const std::int32_t n : present) {
        if (n > wanted) break;
        const PngSize size = checkPng(file, line, image + "/" + std::to_string(n) + ".png");
        if (shown++ == 0) first = size;
    }
    const std::int32_t highest = present.empty() ? 0 : *present.rbegin();
    if (shown == 0) {
        report_.error(file, line,
                      shim::formatText("frame directory '%s' holds none of the frames 1 to %d",
                                       image.c_str(), static_cast<int>(wanted)));
    } else if (shown < wanted) {
        std::string missing;
        int listed = 0;
        // `listed` stops at 6, where the sixth gap is only counted so that ", ..." is added. With
        // 8 frames wanted and only 1.png present, 2.png to 6.png are named and frame 7 ends the
        // loop.
        for (std::int32_t n = 1; n <= wanted && listed <= 5; ++n) {
            if (present.count(n)) continue;
            if (++listed <= 5)
                missing += (missing.empty() ? "" : ", ") + std::to_string(n) + ".png";
        }
        report_.warning(file, line,
                        shim::formatText("frame count %d is larger than the frames in '%s' "
                                         "(missing: %s%s)",
                                         static_cast<int>(frames), image.c_str(), missing.c_str(),
                                         listed > 5 ? ", ..." : ""));
    } else if (frames <= 1 && highest > 1) {
        // Reached only when no wanted frame is missing; `wanted` is 1 here, so a directory with
        // 1.png to 3.png and a count of 1 is told to write 3.
        report_.warning(
            file, line,
            shim::formatText("frame count %d, but '%s' holds frames up to %d.png: the node "
                             "never shows frame 2 (a button's focused look) or later; write %d",
                             static_cast<int>(frames), image.c_str(), static_cast<int>(highest),
                             static_cast<int>(highest)));
    }
    return first;
}

PngSize ImageChecker::checkPng(const std::string& file, int line, const std::string& image) {
    const auto found = checked_.find(image);
    // A repeated image returns its stored size without reporting again, even if the first check
    // found problems.
    if (found != checked_.end()) return found->second;
    PngSize size;
    for (const std::string& problem : pngProblems(onDisk(image), &size))
        report_.error(file, line, "image '" + image + "' " + problem);
    checked_.emplace(image, size);
    // Widening the width first makes the whole product 64-bit. A 100x50 image adds 20000 bytes.
    if (size.known) decodedBytes_ += std::uint64_t{size.width} * size.height * 4;
    checkVariants(file, line, image, size);
    return size;
}

void ImageChecker::checkVariants(const std::string& file, int line, const std::string& image,
                                 const PngSize& size) {
    // The name always has a four-character extension here: ".png", or another casing such as
    // ".PNG" when it was matched on disk.
    const std::string stem = image.substr(0, image.size() - 4);
    if (stem.size() > 3 && stem[stem.size() - 1] == 'x' && stem[stem.size() - 3] == '@')
        return;  // a variant itself
    for (int k = 2; k <= kMaxDensity; ++k) {
        const std::string variant = stem + "@" + std::to_string(k) + "x.png";
        if (!isRegularFile(onDisk(variant))) continue;
        PngSize variantSize;
        for (const std::string& problem : pngProblems(onDisk(variant), &variantSize))
            report_.error(file, line, "image '" + variant + "' " + problem);
        // Without both headers there are no dimensions to compare; the variant's own problems have
        // been reported by now.
        if (!size.known || !variantSize.known) continue;
        const unsigned w = size.width * static_cast<unsigned>(k);
        const unsigned h = size.height * static_cast<unsigned>(k);
        // The match must be exact: for a 40x30 image the "@3x" variant has to be 120x90.
        if (variantSize.width == w && variantSize.height == h) continue;
        report_.warning(
            file, line,
            shim::formatText("image variant '%s' is %ux%u, not %s '%s' (%ux%u, so %ux%u): it is "
                             "drawn squeezed into the 1x image's place",
                             variant.c_str(), variantSize.width, variantSize.height, timesText(k),
                             image.c_str(), size.width, size.height, w, h));
    }
}

}  // namespace authoring
