// Shapes: fill and line styles and the outline as a list of edges, each
// edge carrying the fill on either side and its line style as indices into
// the shape's whole style lists (style arrays that a shape replaces midway
// are appended, so indices stay unique). Coordinates are twips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "swf_bit_reader.h"
#include "swf_records.h"

namespace swf {

enum class SwfFillKind { Solid, LinearGradient, RadialGradient, FocalGradient, Bitmap };
enum class SwfSpread { Pad, Reflect, Repeat };
enum class SwfCap { Round, None, Square };
enum class SwfJoin { Round, Bevel, Miter };

struct SwfGradientStop {
    std::uint8_t ratio = 0;
    SwfColor color;
};

struct SwfFillStyle {
    SwfFillKind kind = SwfFillKind::Solid;
    SwfColor color;  // solid fills
    // Gradients: maps the gradient square (-16384..16384 twips) to the shape;
    // bitmaps: maps bitmap pixels (in twips, 20 per pixel) to the shape.
    SwfMatrix matrix;
    std::vector<SwfGradientStop> stops;
    SwfSpread spread = SwfSpread::Pad;
    bool linearRgb = false;  // interpolation in linear RGB
    double focalPoint = 0;   // focal gradients, -1..1
    std::uint16_t bitmapId = 0;
    bool bitmapRepeat = false;
    bool bitmapSmoothed = false;
};

struct SwfLineStyle {
    std::uint16_t width = 0;  // twips
    SwfColor color;
    SwfCap startCap = SwfCap::Round;
    SwfCap endCap = SwfCap::Round;
    SwfJoin join = SwfJoin::Round;
    double miterLimit = 3;
    bool hasFill = false;
    SwfFillStyle fill;  // when hasFill
    bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
};

struct SwfEdge {
    std::int32_t x0 = 0, y0 = 0;  // start
    std::int32_t cx = 0, cy = 0;  // control point of a curve
    std::int32_t x1 = 0, y1 = 0;  // end
    bool curved = false;
    // 1-based indices into SwfShape::fills / lines, 0 for none.
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
};

// The styles one style-array record brought (the shape's first arrays, or a
// style-change record's new ones): fills and lines with 1-based indices in
// [firstFill, endFill) and [firstLine, endLine). Each group is drawn above the
// one before it, its fills first, then its lines.
struct SwfStyleGroup {
    std::uint32_t firstFill = 1, endFill = 1;
    std::uint32_t firstLine = 1, endLine = 1;
};

struct SwfShape {
    std::uint16_t id = 0;
    int version = 1;  // 1 to 4 for DefineShape..DefineShape4; 0 for a glyph
    SwfRect bounds;
    SwfRect edgeBounds;  // DefineShape4, else the same as bounds
    bool nonZeroWinding = false;
    std::vector<SwfFillStyle> fills;
    std::vector<SwfLineStyle> lines;
    std::vector<SwfEdge> edges;
    std::vector<SwfStyleGroup> groups;
};

// The most edges one shape may hold: several times any menu's artwork, far
// fewer than the millions a few compressed bytes can describe (cairo's
// scan conversion of edges crowded onto a few rows grows with their square).
constexpr std::size_t kMaxShapeEdges = 1u << 17;

// DefineShape 1 to 4 after the tag header.
SwfShape readDefineShape(SwfBitReader& in, int version);
// A fill or line style array's count: a byte, or from DefineShape2 on 0xFF
// and then 16 bits (shapes and morph shapes).
std::uint32_t readStyleCount(SwfBitReader& in, int version);
// LineStyle2's caps, join, flags and miter limit (shapes and morph shapes).
void readLineStyle2Flags(SwfBitReader& in, SwfLineStyle& l);
// The edge records of a shape whose styles `shape` already holds (a morph
// shape's start and end edges, which bring no new styles).
void readShapeEdges(SwfBitReader& in, SwfShape& shape);
// A glyph's outline (no style arrays; its fill is style 1).
SwfShape readGlyphShape(SwfBitReader& in);

}  // namespace swf
