// Text laid out glyph by glyph with the captured bitmap font, one quad per
// visible glyph.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "quad_renderer.h"

namespace shim {

// Glyph bitmaps larger than this on either side are not turned into textures.
constexpr int kMaxGlyphSide = 16384;

// Width of the text at the given size in display pixels; 0 without a font.
// Never adds glyphs to the cache.
float measureText(const std::u16string& text, float size);

// The glyph quads a text was drawn with, in drawing order, so that it can be
// drawn again without being laid out: parts of consecutive quads of one
// texture, an atlas page (its view asked for when drawn) or a glyph's own.
struct GlyphRun {
    struct Part {
        int atlasPage = -1;  // -1: `view` is the glyph's own texture
        void* view = nullptr;
        std::size_t count = 0;  // quads of `places`, following the previous part's
    };
    std::vector<QuadPlace> places;
    std::vector<Part> parts;

    void clear() {
        places.clear();
        parts.clear();
    }
};

// Draws the text with its line top at y; returns the advance of the pen.
// With `record`, the quads drawn are also appended to it.
float drawText(const std::u16string& text, float x, float y, float size, const QuadTint& colour,
               GlyphRun* record = nullptr);

// Draws the quads of a run again in one colour: what drawText drew, while
// the glyph cache it drew from has not been emptied.
void drawGlyphRun(const GlyphRun& run, const QuadTint& colour);

}  // namespace shim
