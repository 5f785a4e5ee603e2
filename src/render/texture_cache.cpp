#include "texture_cache.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "author_log.h"
#include "game_path.h"
#include "gdraw.h"
#include "shim_log.h"
#include "stb_image_decoder.h"

namespace shim {

namespace {

struct TextureCaches {
    std::unordered_map<std::string, std::unique_ptr<TextureRecord>> byPath;
    std::deque<TextureRecord> fromPixels;  // deque: appending never moves records
    // Path records of earlier devices: out of the cache, kept for their
    // addresses.
    std::vector<std::unique_ptr<TextureRecord>> retired;
    // Decoded bytes of the image files made into textures on this device.
    std::uint64_t decodedBytes = 0;
    std::uint64_t budget = kImageBudgetBytes;
    std::uint64_t generation = 1;
};

// Width and height are kept, so a reader must look at texture or failed, not at the size, to know
// whether the record can be drawn.
void empty(TextureRecord& record) {
    record.texture = nullptr;
    record.failed = true;
}

TextureCaches& caches() {
    static TextureCaches* instance = new TextureCaches();  // kept to process exit
    return *instance;
}

// Both limits are inclusive. They also bound the block: 16384 x 16384 x 4 bytes is 2^30, which
// still fits a signed 32-bit integer.
bool sizeAcceptable(std::int32_t width, std::int32_t height) {
    return width > 0 && height > 0 && width <= kMaxTextureSide && height <= kMaxTextureSide;
}

}  // namespace

TextureRecord& textureForPath(const std::string& path) {
    TextureCaches& c = caches();
    auto found = c.byPath.find(path);
    if (found != c.byPath.end()) return *found->second;
    TextureRecord& record = *(c.byPath[path] = std::make_unique<TextureRecord>());

    // Only files inside the game directory are opened: a bundle from a
    // stranger must not make the game read elsewhere or open a device. The
    // refusal is logged once, as the record stays failed.
    if (const char* refusal = gamePathRefusal(path)) {
        shimLog("image refused: %s (%s)", path.c_str(), refusal);
        record.failed = true;
        return record;
    }
    if (installedGDraw() == nullptr) {
        record.failed = true;
        return record;
    }
    const std::uint64_t left = c.budget > c.decodedBytes ? c.budget - c.decodedBytes : 0;
    DecodedImage image = decodeImageFile(path, kMaxImageFileSide, left);
    if (image.pixels == nullptr) {
        // A file refused by a bound says which, with its size, in the one
        // line; any other failure is the plain line (the author's log says
        // more).
        if (image.refused) {
            shimLog("texture load FAILED: %s: %s", path.c_str(), image.failure.c_str());
        } else {
            shimLog("texture load FAILED: %s", path.c_str());
        }
        if (authorLogOn()) shimLog("author: texture %s: %s", path.c_str(), image.failure.c_str());
        record.failed = true;
        return record;
    }
    c.decodedBytes += static_cast<std::uint64_t>(image.width) * image.height * 4;
    // Premultiplied alpha, as the pipeline blends.
    std::uint8_t* p = image.pixels;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        p[0] = static_cast<std::uint8_t>(p[0] * a / 255u);
        p[1] = static_cast<std::uint8_t>(p[1] * a / 255u);
        p[2] = static_cast<std::uint8_t>(p[2] * a / 255u);
    }
    bool opened = false;
    HostTexture* texture =
        createHostTexture(&record.texture, image.pixels, image.width, image.height, opened);
    if (opened) {
        record.texture = texture;
        record.width = image.width;
        record.height = image.height;
    } else {
        record.texture = texture;  // whatever the handle slot holds
    }
    freeDecodedImage(image);
    if (record.texture == nullptr) record.failed = true;
    shimLog("texture upload %s: %dx%d handle=%p", path.c_str(), image.width, image.height,
            static_cast<void*>(record.texture));
    return record;
}

TextureRecord* textureFromPixels(const std::uint8_t* pixels, std::int32_t width,
                                 std::int32_t height) {
    TextureCaches& c = caches();
    c.fromPixels.emplace_back();
    // The record exists before the checks, so a refused block still yields a record, marked
    // failed, and not null.
    TextureRecord* record = &c.fromPixels.back();
    // Sizes out of range are refused here, so no caller can make the table
    // read past a pixel block or allocate an absurd texture.
    if (installedGDraw() == nullptr || pixels == nullptr || !sizeAcceptable(width, height)) {
        record->failed = true;
        return record;
    }
    bool opened = false;
    HostTexture* texture = createHostTexture(&record->texture, pixels, width, height, opened);
    record->texture = texture;
    if (opened) {
        record->width = width;
        record->height = height;
    }
    if (record->texture == nullptr) record->failed = true;
    return record;
}

void forgetTexturesExcept(const TextureRecord* keep) {
    TextureCaches& c = caches();
    for (auto& entry : c.byPath) {
        if (entry.second.get() != keep) empty(*entry.second);
        c.retired.push_back(std::move(entry.second));
    }
    c.byPath.clear();
    c.decodedBytes = 0;
    ++c.generation;
    for (TextureRecord& record : c.fromPixels) {
        if (&record != keep) empty(record);
    }
}

void resetTextureCachesForTesting() {
    TextureCaches& c = caches();
    c.byPath.clear();
    c.fromPixels.clear();
    c.retired.clear();
    c.decodedBytes = 0;
    ++c.generation;
}

std::uint64_t textureCacheGeneration() { return caches().generation; }

void setImageBudgetForTesting(std::uint64_t bytes) {
    caches().budget = bytes != 0 ? bytes : kImageBudgetBytes;
}

}  // namespace shim
