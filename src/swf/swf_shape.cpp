/*
 * Decodes shape records from a bit stream into the flat lists of a SwfShape. readDefineShape reads
 * the header and the first style arrays, then passes their index bases to readShapeRecords, which
 * turns pen movements into edges with absolute coordinates and local style numbers into indices
 * into the whole lists. Style arrays met among the edges are appended and move the bases.
 * readShapeEdges and readGlyphShape enter the same loop with bases of 0, so their styles have to
 * be in the shape beforehand.
 */
#include "swf_shape.h"

#include <algorithm>
#include <string>

namespace swf {
namespace {

// A style has no length of its own, so each case must consume exactly its type's fields or every
// later style is read from the wrong place; an unknown type therefore fails instead of being
// skipped.
SwfFillStyle readFillStyle(SwfBitReader& in, int version) {
    SwfFillStyle f;
    const std::uint8_t type = in.u8();
    switch (type) {
        case 0x00:
            f.kind = SwfFillKind::Solid;
            f.color = version >= 3 ? readRgba(in) : readRgb(in);
            break;
        case 0x10:
        case 0x12:
        case 0x13: {
            if (type == 0x13 && version < 4) in.fail("focal gradient outside DefineShape4");
            f.kind = type == 0x10   ? SwfFillKind::LinearGradient
                     : type == 0x12 ? SwfFillKind::RadialGradient
                                    : SwfFillKind::FocalGradient;
            f.matrix = readMatrix(in);
            // Spread, interpolation and count share eight bits: 01 01 0010 gives Reflect, linear
            // RGB and two stops. Four bits allow at most 15 stops, and the spread value 3 falls
            // back to Pad.
            const int spread = static_cast<int>(in.ub(2));
            const int interpolation = static_cast<int>(in.ub(2));
            const int count = static_cast<int>(in.ub(4));
            f.spread = spread == 1   ? SwfSpread::Reflect
                       : spread == 2 ? SwfSpread::Repeat
                                     : SwfSpread::Pad;
            f.linearRgb = interpolation == 1;
            for (int i = 0; i < count; ++i) {
                SwfGradientStop s;
                s.ratio = in.u8();
                s.color = version >= 3 ? readRgba(in) : readRgb(in);
                f.stops.push_back(s);
            }
            if (type == 0x13) f.focalPoint = in.fixed8();
            break;
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            f.kind = SwfFillKind::Bitmap;
            f.bitmapId = in.u16();
            f.matrix = readMatrix(in);
            // Of the four types, 0x40 repeats and smooths, 0x41 only smooths, 0x42 only repeats
            // and 0x43 does neither.
            f.bitmapRepeat = type == 0x40 || type == 0x42;
            f.bitmapSmoothed = type == 0x40 || type == 0x41;
            break;
        default: in.fail("unknown fill style type " + std::to_string(type));
    }
    return f;
}

// The values 0 and 3 both give a round cap.
SwfCap capOf(std::uint32_t v) {
    return v == 1 ? SwfCap::None : v == 2 ? SwfCap::Square : SwfCap::Round;
}

}  // namespace

std::uint32_t readStyleCount(SwfBitReader& in, int version) {
    std::uint32_t n = in.u8();
    // In version 1, 0xFF is itself the count, 255.
    if (n == 0xFF && version >= 2) n = in.u16();
    return n;
}

void readLineStyle2Flags(SwfBitReader& in, SwfLineStyle& l) {
    l.startCap = capOf(in.ub(2));
    const std::uint32_t join = in.ub(2);
    l.join = join == 1 ? SwfJoin::Bevel : join == 2 ? SwfJoin::Miter : SwfJoin::Round;
    l.hasFill = in.ub(1) != 0;
    l.noHScale = in.ub(1) != 0;
    l.noVScale = in.ub(1) != 0;
    l.pixelHinting = in.ub(1) != 0;
    // Skipped bits, read so that noClose and the end cap come from their own places; the flags
    // take 16 bits in all.
    in.ub(5);
    l.noClose = in.ub(1) != 0;
    l.endCap = capOf(in.ub(2));
    // The limit is in the stream for miter joins alone; reading it for another join would swallow
    // the start of the colour or fill that follows.
    if (l.join == SwfJoin::Miter) l.miterLimit = in.fixed8();
}

namespace {

SwfLineStyle readLineStyle(SwfBitReader& in, int version) {
    SwfLineStyle l;
    l.width = in.u16();
    if (version < 4) {
        l.color = version >= 3 ? readRgba(in) : readRgb(in);
        return l;
    }
    readLineStyle2Flags(in, l);
    if (l.hasFill) {
        l.fill = readFillStyle(in, version);
        // Lets a solid fill be used through color like a plain line; with a gradient or bitmap
        // fill, color keeps its default.
        if (l.fill.kind == SwfFillKind::Solid) l.color = l.fill.color;
    } else {
        l.color = readRgba(in);
    }
    return l;
}

// Appends a style array to the shape; returns the index base of the new
// styles (their 1-based index in the array plus the base is the index in
// the shape's lists).
void readStyleArrays(SwfBitReader& in, int version, SwfShape& shape, std::uint32_t& fillBase,
                     std::uint32_t& lineBase) {
    fillBase = static_cast<std::uint32_t>(shape.fills.size());
    const std::uint32_t fills = readStyleCount(in, version);
    for (std::uint32_t i = 0; i < fills; ++i) shape.fills.push_back(readFillStyle(in, version));
    lineBase = static_cast<std::uint32_t>(shape.lines.size());
    const std::uint32_t lines = readStyleCount(in, version);
    for (std::uint32_t i = 0; i < lines; ++i) shape.lines.push_back(readLineStyle(in, version));
    // With 2 fills already held and 3 read here, fillBase is 2 and the group's fills are [3, 6).
    // An empty array gives an empty range.
    shape.groups.push_back({fillBase + 1, static_cast<std::uint32_t>(shape.fills.size()) + 1,
                            lineBase + 1, static_cast<std::uint32_t>(shape.lines.size()) + 1});
}

std::uint32_t styleIndex(SwfBitReader& in, std::uint32_t local, std::uint32_t base,
                         std::size_t count, const char* what) {
    // 0 means no style and must stay 0: adding the base would select the last style of the
    // previous array.
    if (local == 0) return 0;
    if (base + local > count) {
        in.fail(std::string(what) + " style " + std::to_string(local) + " does not exist");
    }
    return base + local;
}

// A coordinate moved by a delta, kept within +-2^30 twips (far beyond any
// image the rasteriser draws) so that a million edges cannot overflow it.
std::int32_t step(std::int32_t at, std::int32_t delta) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{at} + delta, -kLimit, kLimit));
}

// The pen position and the selected styles carry over from record to record until one changes
// them; a record with all five flags clear ends the loop.
void readShapeRecords(SwfBitReader& in, int version, SwfShape& shape, bool glyph,
                      std::uint32_t fillBase, std::uint32_t lineBase) {
    int fillBits = static_cast<int>(in.ub(4));
    int lineBits = static_cast<int>(in.ub(4));
    std::int32_t x = 0, y = 0;
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    // A glyph has one implied fill style.
    const std::size_t glyphFills = 1;
    while (true) {
        if (in.ub(1) == 0) {
            const std::uint32_t flags = in.ub(5);
            if (flags == 0) break;  // end of shape
            const bool newStyles = (flags & 0x10) != 0;
            const bool hasLine = (flags & 0x08) != 0;
            const bool hasFill1 = (flags & 0x04) != 0;
            const bool hasFill0 = (flags & 0x02) != 0;
            const bool moveTo = (flags & 0x01) != 0;
            if (moveTo) {
                const int n = static_cast<int>(in.ub(5));
                // A move is measured from the shape's origin, not from the pen. With at most 31
                // bits it stays within the limit step keeps, so it needs no clamping.
                x = in.sb(n);
                y = in.sb(n);
            }
            // Indices are read with the bit widths in force; a record that
            // brings new style arrays selects from the new arrays.
            const std::uint32_t rawFill0 = hasFill0 ? in.ub(fillBits) : 0;
            const std::uint32_t rawFill1 = hasFill1 ? in.ub(fillBits) : 0;
            const std::uint32_t rawLine = hasLine ? in.ub(lineBits) : 0;
            if (newStyles) {
                if (glyph || version < 2) in.fail("new styles in a shape that cannot have them");
                readStyleArrays(in, version, shape, fillBase, lineBase);
                // The new arrays may need wider indices, so both widths are replaced for the
                // records that follow.
                fillBits = static_cast<int>(in.ub(4));
                lineBits = static_cast<int>(in.ub(4));
                // New styles start with no style selected until a change says so.
                fill0 = fill1 = line = 0;
            }
            const std::size_t fillCount = glyph ? glyphFills : shape.fills.size();
            // Resolved only now, after the bases may have moved: local fill 1 with a base of 2
            // becomes 3. Since the base is always added, a selection cannot reach back into an
            // earlier array.
            if (hasFill0) fill0 = styleIndex(in, rawFill0, fillBase, fillCount, "fill");
            if (hasFill1) fill1 = styleIndex(in, rawFill1, fillBase, fillCount, "fill");
            if (hasLine) line = styleIndex(in, rawLine, lineBase, shape.lines.size(), "line");
            continue;
        }
        SwfEdge e;
        e.x0 = x;
        e.y0 = y;
        e.fill0 = fill0;
        e.fill1 = fill1;
        e.line = line;
        const bool straight = in.ub(1) != 0;
        // The width is stored less 2, so deltas take 2 to 17 bits.
        const int n = static_cast<int>(in.ub(4)) + 2;
        if (straight) {
            std::int32_t dx = 0, dy = 0;
            // A set bit means both deltas follow; otherwise one more bit tells a vertical line
            // (set) from a horizontal one, and the other delta stays 0.
            if (in.ub(1) != 0) {
                dx = in.sb(n);
                dy = in.sb(n);
            } else if (in.ub(1) != 0) {
                dy = in.sb(n);
            } else {
                dx = in.sb(n);
            }
            x = step(x, dx);
            y = step(y, dy);
        } else {
            e.curved = true;
            const std::int32_t cdx = in.sb(n);
            const std::int32_t cdy = in.sb(n);
            const std::int32_t adx = in.sb(n);
            const std::int32_t ady = in.sb(n);
            e.cx = step(x, cdx);
            e.cy = step(y, cdy);
            // The end point is relative to the control point, not to the start: from (100, 100),
            // deltas (20, 0) and (0, 20) give control (120, 100) and end (120, 120).
            x = step(e.cx, adx);
            y = step(e.cy, ady);
        }
        e.x1 = x;
        e.y1 = y;
        // Checked before adding, so exactly kMaxShapeEdges edges are accepted and the next one
        // fails.
        if (shape.edges.size() == kMaxShapeEdges) {
            in.fail("the shape has more than " + std::to_string(kMaxShapeEdges) + " edges");
        }
        shape.edges.push_back(e);
    }
    in.align();
}

}  // namespace

SwfShape readDefineShape(SwfBitReader& in, int version) {
    SwfShape shape;
    shape.version = version;
    shape.id = in.u16();
    shape.bounds = readRect(in);
    // Before version 4 there is no second rectangle, so the one read serves as both.
    shape.edgeBounds = shape.bounds;
    if (version >= 4) {
        shape.edgeBounds = readRect(in);
        in.ub(5);
        shape.nonZeroWinding = in.ub(1) != 0;
        in.ub(2);  // non-scaling and scaling strokes: hints only
        in.align();
    }
    std::uint32_t fillBase = 0, lineBase = 0;
    readStyleArrays(in, version, shape, fillBase, lineBase);
    readShapeRecords(in, version, shape, false, fillBase, lineBase);
    return shape;
}

void readShapeEdges(SwfBitReader& in, SwfShape& shape) {
    // Passing version 1 makes a record with new style arrays fail, and bases of 0 make local style
    // numbers index the shape's lists directly.
    readShapeRecords(in, 1, shape, false, 0, 0);
}

SwfShape readGlyphShape(SwfBitReader& in) {
    SwfShape shape;
    shape.version = 0;
    SwfFillStyle solid;
    shape.fills.push_back(solid);
    // The group holds fill 1 and no lines; as the line list is empty too, a record selecting any
    // line but 0 fails.
    shape.groups.push_back({1, 2, 1, 1});
    readShapeRecords(in, 1, shape, true, 0, 0);
    return shape;
}

}  // namespace swf
