// The fonts the game offers. TrueType fonts and name indirections are only
// recorded; labels are drawn with one bitmap font whose glyphs the game
// renders through the BitmapFontProvider it offered, kept by name ranking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "glyph_atlas.h"
#include "yoxi_shim.h"

namespace shim {

// One glyph of the captured font, resolved on first use. Its bitmap is in
// the renderer's glyph atlas (a page and the part of it), or a texture of
// its own when there is no atlas or no room in it.
struct GlyphEntry {
    HostTexture* texture = nullptr;
    std::int32_t atlasPage = -1;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    float advance = 0.0f;
    float pixelScale = 1.0f;
    bool ready = false;
};

struct CapturedFont {
    BitmapFontProvider provider{};
    float ascent = 0.0f;
    bool ascentValid = false;
    std::int32_t rank = -1;
    bool captured = false;
    std::unordered_map<std::uint32_t, GlyphEntry> glyphs;  // by UTF-16 code unit
    GlyphAtlasPacker atlas;  // where the glyphs of the cache are in the atlas
    // Counts every emptying of the glyph cache (another font, another
    // device, an atlas started again): text laid out under an earlier count
    // shows glyphs that are gone. It never goes back, not even for tests.
    std::uint64_t generation = 0;
};

// The process's captured font (unlocked; used from the game's calls).
CapturedFont& capturedFont();

// "Galvorine_11" 3, "Galvorine_7" 2, "Galvorine_Unicode_Bitmap" 1, others 0.
std::int32_t fontRank(const std::string& name);

// Keeps the provider when its name ranks strictly above the one held (the
// first offer is always kept); empties the glyph cache and reads the ascent.
void captureBitmapFont(const std::string& name, const BitmapFontProvider& provider);

bool bitmapFontCaptured();

// The game moved to another device: the glyph cache is emptied (and the
// glyph atlas started again), so glyphs are made again (on the new device)
// as they are drawn.
void forgetGlyphTextures();

// A TrueType font the game installed: recorded, never used for drawing.
struct TruetypeFont {
    const void* data = nullptr;
    std::int32_t faceIndex = 0;
    std::int32_t flags = 0;
};

// The font tables (TrueType fonts by name, name indirections), guarded by
// the process mutex.
void installTruetypeFont(const void* data, std::int32_t index, const std::string& name,
                         std::uint32_t flags);
void setFontIndirection(const std::string& request, const std::string& result);

// What the tables hold for a name, if anything.
std::optional<TruetypeFont> findTruetypeFont(const std::u16string& name);
std::optional<std::u16string> findFontIndirection(const std::u16string& request);

// Tests only: empties both font tables.
void clearFontTablesForTesting();

// Tests only: back to no captured font.
void resetCapturedFontForTesting();

}  // namespace shim
