// Morph shapes (DefineMorphShape, DefineMorphShape2): a start and an end
// shape with the same edges and styles, drawn at the placement's ratio
// (0 the start, 65535 the end) with edges, colours, gradients, bitmap
// matrices and line widths interpolated.
#pragma once

#include <cstdint>

#include "swf_bit_reader.h"
#include "swf_shape.h"

namespace swf {

struct SwfMorphShape {
    std::uint16_t id = 0;
    int version = 1;
    // The same styles and edges at either end (the end's edges taken in the
    // start's order; a curve where the other end has a straight edge).
    SwfShape start, end;
};

SwfMorphShape readDefineMorphShape(SwfBitReader& in, int version);

// The shape at `ratio` (0..65535).
SwfShape morphAt(const SwfMorphShape& m, std::uint16_t ratio);

}  // namespace swf
