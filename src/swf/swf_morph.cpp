/*
 * Reads a morph shape tag into two SwfShapes that agree edge for edge and style for style, and
 * blends them into one ordinary shape. readDefineMorphShape fills both ends together:
 * readMorphFill and readMorphLine take a start and an end style at once, since the tag interleaves
 * them, and the edges follow as two separate lists that are then matched up. morphAt relies on
 * that pairing, walking the start's lists and indexing the end's with the same number. The mix
 * helpers do the arithmetic, with t running from 0 at the start to 1 at the end.
 */
#include "swf_morph.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace swf {
namespace {

// Morph shapes came after DefineShape2: their style counts may be extended.
constexpr int kExtendedCounts = 2;

// Fields that cannot be interpolated (kind, spread, bitmap id and flags) are set the same on both
// ends, so mixFill can take them from the start alone.
void readMorphFill(SwfBitReader& in, SwfFillStyle& a, SwfFillStyle& b) {
    const std::uint8_t type = in.u8();
    switch (type) {
        case 0x00:
            a.kind = b.kind = SwfFillKind::Solid;
            a.color = readRgba(in);
            b.color = readRgba(in);
            break;
        case 0x10:
        case 0x12:
        case 0x13: {
            a.kind = b.kind = type == 0x10   ? SwfFillKind::LinearGradient
                              : type == 0x12 ? SwfFillKind::RadialGradient
                                             : SwfFillKind::FocalGradient;
            a.matrix = readMatrix(in);
            b.matrix = readMatrix(in);
            // As a shape's gradient: spread and interpolation above the count.
            const std::uint8_t head = in.u8();
            // The byte packs three fields: 0x53 gives spread 1 (reflect), interpolation 1 (linear
            // RGB) and a count of 3.
            const int spread = head >> 6, count = head & 0x0F;
            a.spread = b.spread = spread == 1   ? SwfSpread::Reflect
                                  : spread == 2 ? SwfSpread::Repeat
                                                : SwfSpread::Pad;
            a.linearRgb = b.linearRgb = ((head >> 4) & 3) == 1;
            // Each stop is stored as a start and end pair, so both lists end up with the same
            // length and order.
            for (int i = 0; i < count; ++i) {
                SwfGradientStop sa, sb;
                sa.ratio = in.u8();
                sa.color = readRgba(in);
                sb.ratio = in.u8();
                sb.color = readRgba(in);
                a.stops.push_back(sa);
                b.stops.push_back(sb);
            }
            if (type == 0x13) a.focalPoint = b.focalPoint = in.fixed8();
            break;
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            a.kind = b.kind = SwfFillKind::Bitmap;
            a.bitmapId = b.bitmapId = in.u16();
            a.matrix = readMatrix(in);
            b.matrix = readMatrix(in);
            // The four codes combine two flags: 0x40 repeats and is smoothed, 0x41 is only
            // smoothed, 0x42 only repeats and 0x43 does neither.
            a.bitmapRepeat = b.bitmapRepeat = type == 0x40 || type == 0x42;
            a.bitmapSmoothed = b.bitmapSmoothed = type == 0x40 || type == 0x41;
            break;
        default: in.fail("unknown morph fill style type " + std::to_string(type));
    }
}

void readMorphLine(SwfBitReader& in, int version, SwfLineStyle& a, SwfLineStyle& b) {
    a.width = in.u16();
    b.width = in.u16();
    if (version >= 2) {
        readLineStyle2Flags(in, a);
        // The flags are read once, into the start style, and the end style gets them by copying
        // it. That copy would overwrite the end's own width, so it is kept aside: widths 20 and 40
        // would otherwise both become 20.
        const std::uint16_t width = b.width;
        b = a;
        b.width = width;
        // A line with a fill style has no separate colours in the tag, hence the return before
        // they are read. A solid fill is also copied into the colour, so that both fields agree.
        if (a.hasFill) {
            readMorphFill(in, a.fill, b.fill);
            if (a.fill.kind == SwfFillKind::Solid) {
                a.color = a.fill.color;
                b.color = b.fill.color;
            }
            return;
        }
    }
    a.color = readRgba(in);
    b.color = readRgba(in);
}

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Rounds to the nearest integer rather than cutting off, so at t = 0 and t = 1 the result is
// exactly a or b.
std::int32_t mixInt(std::int32_t a, std::int32_t b, double t) {
    return static_cast<std::int32_t>(std::lround(mix(a, b, t)));
}

SwfColor mixColor(const SwfColor& a, const SwfColor& b, double t) {
    // With t from 0 to 1 the result lies between two byte values, so the cast back to a byte loses
    // nothing.
    auto m = [&](int x, int y) { return static_cast<std::uint8_t>(std::lround(mix(x, y, t))); };
    return SwfColor{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

SwfMatrix mixMatrix(const SwfMatrix& a, const SwfMatrix& b, double t) {
    return SwfMatrix{mix(a.a, b.a, t), mix(a.b, b.b, t),   mix(a.c, b.c, t),
                     mix(a.d, b.d, t), mix(a.tx, b.tx, t), mix(a.ty, b.ty, t)};
}

// Starts from a copy of the start style, which supplies all that is not blended. Checking both
// stop lists keeps the index in range even if their lengths differed.
SwfFillStyle mixFill(const SwfFillStyle& a, const SwfFillStyle& b, double t) {
    SwfFillStyle f = a;
    f.color = mixColor(a.color, b.color, t);
    f.matrix = mixMatrix(a.matrix, b.matrix, t);
    for (std::size_t i = 0; i < f.stops.size() && i < b.stops.size(); ++i) {
        f.stops[i].ratio =
            static_cast<std::uint8_t>(std::lround(mix(a.stops[i].ratio, b.stops[i].ratio, t)));
        f.stops[i].color = mixColor(a.stops[i].color, b.stops[i].color, t);
    }
    return f;
}

// An edge as a curve (a straight one with its control point midway).
void asCurve(SwfEdge& e) {
    if (e.curved) return;
    // The sum is made in 64 bits because two large 32-bit coordinates could overflow. The midpoint
    // drops any half: 10 and 21 give 15.
    e.cx = static_cast<std::int32_t>((std::int64_t{e.x0} + e.x1) / 2);
    e.cy = static_cast<std::int32_t>((std::int64_t{e.y0} + e.y1) / 2);
    e.curved = true;
}

}  // namespace

SwfMorphShape readDefineMorphShape(SwfBitReader& in, int version) {
    SwfMorphShape m;
    m.version = version;
    m.id = in.u16();
    m.start.bounds = m.start.edgeBounds = readRect(in);
    m.end.bounds = m.end.edgeBounds = readRect(in);
    // Version 1 has a single pair of rectangles, which then serve as edge bounds too; version 2
    // stores the edge bounds separately.
    if (version >= 2) {
        m.start.edgeBounds = readRect(in);
        m.end.edgeBounds = readRect(in);
        in.u8();  // stroke scaling hints
    }
    const std::uint32_t offset = in.u32();
    // The offset counts from the byte after its own field, so the position is taken here, before
    // anything else is read. With the position at 100 and an offset of 50, the end edges start at
    // 150.
    const std::size_t endEdgesAt = in.position() + offset;
    m.start.version = m.end.version = 3;
    const std::uint32_t fills = readStyleCount(in, kExtendedCounts);
    m.start.fills.resize(fills);
    m.end.fills.resize(fills);
    for (std::uint32_t i = 0; i < fills; ++i) readMorphFill(in, m.start.fills[i], m.end.fills[i]);
    const std::uint32_t lines = readStyleCount(in, kExtendedCounts);
    m.start.lines.resize(lines);
    m.end.lines.resize(lines);
    for (std::uint32_t i = 0; i < lines; ++i) {
        readMorphLine(in, version, m.start.lines[i], m.end.lines[i]);
    }
    // Style numbers in edges start at 1, with 0 for none, so the one group runs from 1 to one past
    // the count: 3 fills give 1 and 4. Both ends share it because their style lists have equal
    // lengths.
    m.start.groups.push_back({1, fills + 1, 1, lines + 1});
    m.end.groups = m.start.groups;
    readShapeEdges(in, m.start);
    // The end edges start where the offset says (a movie may pad before).
    if (offset != 0 && endEdgesAt > in.position() && endEdgesAt <= in.position() + in.remaining()) {
        in.skip(endEdgesAt - in.position());
    }
    readShapeEdges(in, m.end);
    // Each end edge takes the styles of the start edge it morphs from.
    m.end.edges.resize(std::min(m.end.edges.size(), m.start.edges.size()));
    // Both lists are cut to the shorter one, since an edge without a partner has nothing to morph
    // to: 12 start and 10 end edges leave 10 each. morphAt needs the equal lengths to index both.
    m.start.edges.resize(m.end.edges.size());
    for (std::size_t i = 0; i < m.start.edges.size(); ++i) {
        SwfEdge& a = m.start.edges[i];
        SwfEdge& b = m.end.edges[i];
        b.fill0 = a.fill0;
        b.fill1 = a.fill1;
        b.line = a.line;
        // Only the straight one of the pair changes, as asCurve returns at once for a curve.
        // Afterwards both have a control point that morphAt can blend.
        if (a.curved != b.curved) {
            asCurve(a);
            asCurve(b);
        }
    }
    return m;
}

// Works on a copy of the start shape, so groups, edge styles and curve flags carry over unchanged
// and the morph itself can be drawn again at another ratio.
SwfShape morphAt(const SwfMorphShape& m, std::uint16_t ratio) {
    const double t = ratio / 65535.0;
    SwfShape s = m.start;
    s.id = m.id;
    for (std::size_t i = 0; i < s.fills.size(); ++i) {
        s.fills[i] = mixFill(m.start.fills[i], m.end.fills[i], t);
    }
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        SwfLineStyle& l = s.lines[i];
        const SwfLineStyle& e = m.end.lines[i];
        // A width going from 20 to 40 at ratio 13107 (t = 0.2) becomes 24.
        l.width = static_cast<std::uint16_t>(std::lround(mix(l.width, e.width, t)));
        l.color = mixColor(l.color, e.color, t);
        if (l.hasFill) l.fill = mixFill(m.start.lines[i].fill, e.fill, t);
    }
    for (std::size_t i = 0; i < s.edges.size(); ++i) {
        SwfEdge& a = s.edges[i];
        const SwfEdge& b = m.end.edges[i];
        a.x0 = mixInt(a.x0, b.x0, t);
        a.y0 = mixInt(a.y0, b.y0, t);
        a.cx = mixInt(a.cx, b.cx, t);
        a.cy = mixInt(a.cy, b.cy, t);
        a.x1 = mixInt(a.x1, b.x1, t);
        a.y1 = mixInt(a.y1, b.y1, t);
    }
    return s;
}

}  // namespace swf
