// Text laid out glyph by glyph with the captured bitmap font, one quad per
// visible glyph.
#pragma once

#include <string>

#include "quad_renderer.h"

namespace shim {

// Glyph bitmaps larger than this on either side are not turned into textures.
constexpr int kMaxGlyphSide = 16384;

// Width of the text at the given size in display pixels; 0 without a font.
// Never adds glyphs to the cache.
float measureText(const std::u16string& text, float size);

// Draws the text with its line top at y; returns the advance of the pen.
float drawText(const std::u16string& text, float x, float y, float size, const QuadTint& colour);

}  // namespace shim
