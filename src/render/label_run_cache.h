// Labels as they were last drawn: the glyph quads and the block of each
// node's label, kept from one draw to the next, so that a label nothing has
// changed costs the copy of its vertices instead of being measured, broken
// into lines and looked up glyph by glyph again.
//
// A kept label is used only while everything that decided it is as it was:
// its text, its style, the node's place, scale and image box (the display
// scale is in the scale), the captured font's glyph cache (a new font, a
// device change or a restarted atlas empties it; a glyph added to it may
// change how text measures) and the renderer in use. Colours and the
// highlight are not kept: they are applied at every draw.
//
// The cache is bounded: labels not drawn for a while are dropped when it is
// full, and one too large for it is never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bitmap_text.h"
#include "label_layout.h"
#include "label_style.h"

namespace shim {

class QuadRenderer;

// What the glyphs of laid-out text depend on beside the text itself.
struct GlyphCacheState {
    std::uint64_t generation = 0;
    std::size_t glyphs = 0;
    const QuadRenderer* renderer = nullptr;

    bool operator==(const GlyphCacheState& o) const {
        return generation == o.generation && glyphs == o.glyphs && renderer == o.renderer;
    }
    bool operator!=(const GlyphCacheState& o) const { return !(*this == o); }
};

// The captured font's glyph cache and the renderer, as they are now.
GlyphCacheState currentGlyphCacheState();

struct CachedLabel {
    // The block the lines fill, as LabelLayout has it.
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    GlyphRun glyphs;
};

// A new draw begins: what it does not use of the cache may be dropped later.
void beginLabelRunDraw();

// The label kept for the node, when it was drawn from the same text, style
// (null: unstyled) and frame under the current glyph cache state; else null.
// The pointer is good until the next call of keepLabelRun.
const CachedLabel* findLabelRun(const void* node, const std::u16string& text,
                                const LabelStyle* style, const LabelFrame& frame);

// Keeps the label drawn for the node, when the glyph cache state is still
// `drawnUnder`, the state before it was laid out and drawn (so that neither
// the font nor its cache changed while it was drawn).
void keepLabelRun(const void* node, const std::u16string& text, const LabelStyle* style,
                  const LabelFrame& frame, const GlyphCacheState& drawnUnder, CachedLabel&& label);

// How many labels the cache holds (for tests of its bound).
std::size_t labelRunCount();

// Tests only: empties the cache.
void forgetLabelRunsForTesting();

}  // namespace shim
