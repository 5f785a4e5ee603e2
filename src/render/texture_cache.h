// Every texture the library uses, made through the game's GDraw table: image
// files decoded once and cached by path, and pixel blocks from callers.
// Records live until the process ends and never move, so callers may keep
// raw pointers to them. Textures are never released; when the game moves to
// another device the records of the old one are emptied.
#pragma once

#include <cstdint>
#include <string>

#include "quad_renderer.h"
#include "yoxi_shim.h"

namespace shim {

struct TextureRecord {
    HostTexture* texture = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool failed = false;
    // Where the renderer's image atlas holds a copy of it (image_atlas).
    ImageAtlasPlace atlasPlace;
};

// Pixel blocks larger than this on either side are refused.
constexpr std::int32_t kMaxTextureSide = 16384;
// Image files larger than this on either side are refused before decoding:
// more than any menu needs.
constexpr std::int32_t kMaxImageFileSide = 8192;
// The decoded bytes (width x height x 4) of all the image files one process
// turns into textures, counted from the last change of device: an image
// that would pass it is refused before decoding.
constexpr std::uint64_t kImageBudgetBytes = 512ull * 1024 * 1024;

// The record for an image file (PNG), made on the first request; later
// requests return the same record, failed ones included.
TextureRecord& textureForPath(const std::string& path);

// A new record for width x height x 4 bytes of RGBA, uploaded unchanged.
// Never cached; never null.
TextureRecord* textureFromPixels(const std::uint8_t* pixels, std::int32_t width,
                                 std::int32_t height);

// The game moved to another device: every record but `keep` loses its
// texture, and the path cache starts empty, so images are loaded again on
// the next request. The records stay where they are (callers may hold their
// addresses); they read as failed, with no texture.
void forgetTexturesExcept(const TextureRecord* keep);

// Changes whenever records handed out before may no longer be the cache's
// (forgetTexturesExcept, the tests' reset): callers that remember records
// by path look them up again.
std::uint64_t textureCacheGeneration();

// Tests only: the image budget in place of kImageBudgetBytes (0: the
// default again).
void setImageBudgetForTesting(std::uint64_t bytes);

// Tests only: forgets every record (the textures themselves are the table's).
void resetTextureCachesForTesting();

}  // namespace shim
