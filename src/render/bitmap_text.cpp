/*
 * Lays text out one UTF-16 unit at a time with the captured font, drawing a tinted quad for each
 * visible glyph. A unit not yet in the font's glyph cache is resolved through the provider's
 * callbacks: its bitmap becomes four-channel pixels, which go into the shared glyph atlas or,
 * failing that, into a texture of its own. Measuring reads the same cache, but on a miss asks the
 * provider for the advance alone. The quads drawn can be recorded as a run and replayed without
 * layout, which relies on the cached textures still being there.
 */
#include "bitmap_text.h"

#include <cstring>
#include <vector>

#include "fonts.h"
#include "gdraw.h"
#include "glyph_atlas.h"
#include "texture_cache.h"

namespace shim {

namespace {

// Uses the record the callback returns, or `out` when it returns null. Zeroing `out` first makes
// the advance 0 when the callback writes nothing. The result is for size 1, so callers multiply it
// by the text size.
float glyphAdvance(const BitmapFontProvider& p, std::int32_t glyph) {
    GlyphMetricsRecord out;
    std::memset(&out, 0, sizeof out);
    const GlyphMetricsRecord* m = p.glyphMetricsFn(p.providerContext, glyph, &out);
    return (m != nullptr ? m : &out)->advance;
}

// Puts a glyph's pixels into the renderer's glyph atlas, when it has one
// with room left; the entry learns the page and the part it shows.
bool placeInAtlas(const std::uint8_t* rgba, int w, int h, GlyphEntry& entry) {
    QuadRenderer& renderer = quadRenderer();
    if (!renderer.ready()) return false;
    const int side = renderer.glyphAtlasSide();
    if (side <= 0) return false;
    GlyphAtlasCell cell;
    if (!capturedFont().atlas.place(w + 2, h + 2, side, renderer.glyphAtlasPageLimit(), cell))
        return false;
    const std::vector<std::uint8_t> framed = withRepeatedBorder(rgba, w, h);
    if (!renderer.writeGlyphAtlas(cell.page, cell.x, cell.y, w + 2, h + 2, framed.data()))
        return false;
    // The coordinates skip the one-texel border: a cell at x 10 with a glyph 8 wide on a page of
    // side 256 gives u0 = 11/256 and u1 = 19/256.
    const float texel = 1.0f / static_cast<float>(side);
    entry.atlasPage = cell.page;
    entry.u0 = static_cast<float>(cell.x + 1) * texel;
    entry.v0 = static_cast<float>(cell.y + 1) * texel;
    entry.u1 = static_cast<float>(cell.x + 1 + w) * texel;
    entry.v1 = static_cast<float>(cell.y + 1 + h) * texel;
    return true;
}

// Fills a new cache entry from the provider; it stays not ready when the
// character has no glyph or a needed callback is missing.
void resolveGlyph(const BitmapFontProvider& p, std::uint32_t unit, GlyphEntry& entry) {
    if (p.glyphIndexFn == nullptr || p.glyphMetricsFn == nullptr || p.glyphBitmapFn == nullptr)
        return;
    void* context = p.providerContext;
    const std::int32_t glyph = p.glyphIndexFn(context, unit);
    // drawText caches the entry even when it is not ready, so a missing glyph is not asked for
    // again while the cache lasts.
    if (glyph == -1) return;
    entry.advance = glyphAdvance(p, glyph);
    // A glyph without a picture is still ready, so that its advance moves the pen. Both callbacks
    // are optional.
    if ((p.glyphBlankFn != nullptr && p.glyphBlankFn(context, glyph) != 0) ||
        (p.glyphHasBitmapFn != nullptr && p.glyphHasBitmapFn(context, glyph, 1.0f) == 0)) {
        entry.ready = true;
        return;
    }
    GlyphBitmapRecord bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    if (p.glyphBitmapFn(context, glyph, 1.0f, &bitmap) == 0 || bitmap.pixels == nullptr) {
        entry.ready = true;
        return;
    }
    // A bitmap with sides or stride out of range makes no texture; the
    // glyph still advances.
    const bool usable = bitmap.width > 0 && bitmap.height > 0 && bitmap.width <= kMaxGlyphSide &&
                        bitmap.height <= kMaxGlyphSide && bitmap.stride >= bitmap.width;
    if (usable) {
        const std::size_t w = static_cast<std::size_t>(bitmap.width);
        const std::size_t h = static_cast<std::size_t>(bitmap.height);
        std::vector<std::uint8_t> rgba(w * h * 4);
        for (std::size_t j = 0; j < h; ++j) {
            const std::uint8_t* row = bitmap.pixels + static_cast<std::size_t>(bitmap.stride) * j;
            std::uint8_t* out = rgba.data() + j * w * 4;
            // Each source byte fills all four channels, so 128 becomes (128, 128, 128, 128). Bytes
            // between the width and the stride are dropped.
            for (std::size_t i = 0; i < w; ++i) std::memset(out + i * 4, row[i], 4);
        }
        if (!placeInAtlas(rgba.data(), bitmap.width, bitmap.height, entry))
            entry.texture = textureFromPixels(rgba.data(), bitmap.width, bitmap.height)->texture;
        entry.width = bitmap.width;
        entry.height = bitmap.height;
        entry.offsetX = bitmap.offsetX;
        entry.offsetY = bitmap.offsetY;
        // A scale of 0.01 or less, or NaN, becomes 1 because drawText divides by it.
        entry.pixelScale = bitmap.pixelScale > 0.01f ? bitmap.pixelScale : 1.0f;
    }
    entry.ready = true;
    // The pixels were copied into `rgba` above, so the provider can have its bitmap back, an
    // unusable one included.
    if (p.glyphBitmapReleaseFn != nullptr) p.glyphBitmapReleaseFn(context, glyph, 1.0f, &bitmap);
}

// Units up to the space, and the no-break space, move the pen without a quad even when the font
// has a picture for them.
bool advancesOnly(std::uint32_t unit) { return unit <= 0x20 || unit == 0xA0; }

void recordQuad(GlyphRun& run, int atlasPage, void* view, const QuadPlace& place) {
    // A new part starts whenever the texture changes, which keeps the drawing order: quads from
    // pages 0, 0, 1, 0 make parts of 2, 1 and 1.
    if (run.parts.empty() || run.parts.back().atlasPage != atlasPage ||
        run.parts.back().view != view) {
        run.parts.push_back(GlyphRun::Part{atlasPage, view, 0});
    }
    ++run.parts.back().count;
    run.places.push_back(place);
}

}  // namespace

float measureText(const std::u16string& text, float size) {
    CapturedFont& font = capturedFont();
    if (!font.captured) return 0.0f;
    const BitmapFontProvider& p = font.provider;
    float width = 0.0f;
    for (char16_t c : text) {
        const std::uint32_t unit = c;
        auto found = font.glyphs.find(unit);
        if (found != font.glyphs.end()) {
            width += found->second.advance * size;
        } else if (p.glyphIndexFn != nullptr && p.glyphMetricsFn != nullptr) {
            const std::int32_t glyph = p.glyphIndexFn(p.providerContext, unit);
            if (glyph != -1) width += glyphAdvance(p, glyph) * size;
        }
    }
    return width;
}

float drawText(const std::u16string& text, float x, float y, float size, const QuadTint& colour,
               GlyphRun* record) {
    CapturedFont& font = capturedFont();
    if (installedGDraw() == nullptr || !font.captured || text.empty()) return 0.0f;
    const float ascent = font.ascentValid ? font.ascent : 0.8f;
    // With y 100, size 20 and no valid ascent, the baseline is 100 + 0.8 * 20 = 116.
    const float baseline = y + ascent * size;
    float pen = 0.0f;
    for (char16_t c : text) {
        const std::uint32_t unit = c;
        auto found = font.glyphs.find(unit);
        GlyphEntry g;
        if (found != font.glyphs.end()) {
            g = found->second;
        } else {
            // Resolved on copies: the game's callbacks may offer another font,
            // which empties the cache, while they run.
            const BitmapFontProvider provider = font.provider;
            resolveGlyph(provider, unit, g);
            // Stored by key, not through `found`, after the callbacks have run. `g` is a copy, so
            // the drawing below does not depend on the cache.
            font.glyphs[unit] = g;
        }
        if (!g.ready) continue;
        if (!advancesOnly(unit) && (g.texture != nullptr || g.atlasPage >= 0)) {
            // Converts bitmap pixels to display pixels: size 32 with a pixelScale of 16 gives s =
            // 2, so a bitmap 10 wide is drawn 20 wide.
            const float s = size / g.pixelScale;
            const float gx = x + pen + g.offsetX * s;
            const float gy = baseline + g.offsetY * s;
            if (g.atlasPage >= 0) {
                void* page = quadRenderer().glyphAtlasView(g.atlasPage);
                if (page != nullptr) {
                    const QuadPlace place{gx, gy, g.width * s, g.height * s,
                                          QuadUv{g.u0, g.v0, g.u1, g.v1}};
                    drawQuadPart(page, place.x, place.y, place.w, place.h, place.uv, colour, false);
                    if (record != nullptr) recordQuad(*record, g.atlasPage, nullptr, place);
                }
            } else {
                void* view = g.texture->shaderResourceView;
                drawQuad(view, gx, gy, g.width * s, g.height * s, colour, false);
                if (record != nullptr)
                    recordQuad(*record, -1, view,
                               QuadPlace{gx, gy, g.width * s, g.height * s, QuadUv{}});
            }
        }
        pen += g.advance * size;
    }
    return pen;
}

void drawGlyphRun(const GlyphRun& run, const QuadTint& colour) {
    QuadRenderer& renderer = quadRenderer();
    const QuadPlace* places = run.places.data();
    for (const GlyphRun::Part& part : run.parts) {
        // A glyph's own texture is drawn as drawText drew it, even without a
        // view; an atlas page that is gone shows nothing.
        void* view = part.atlasPage >= 0 ? renderer.glyphAtlasView(part.atlasPage) : part.view;
        if (view != nullptr || part.atlasPage < 0)
            drawQuadParts(view, places, part.count, colour, false);
        // Moves on even when the part was not drawn, so that later parts keep their own quads.
        places += part.count;
    }
}

}  // namespace shim
