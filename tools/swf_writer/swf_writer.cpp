/*
 * Builds the bytes of a SWF movie from the inside out. BitWriter packs bit fields and
 * little-endian integers into one buffer, and the record writers for rectangles, matrices and
 * colour transforms build on it. The functions for shapes, bitmaps, fonts, text, buttons and
 * placements return a bare tag body; TagList::add puts the header with code and length in front of
 * it, and defineSprite and movie wrap a finished tag list. ShapeBuilder only collects styles and
 * pen operations, and turns them into bits when defineShape, edges or glyph is called. Packed
 * signed fields state their width first, so that width is measured before the values are written.
 */
#include "swf_writer.h"

#include <cstring>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "png_writer.h"

namespace swfwriter {

// ---------------------------------------------------------------------------
// Bits and records

void BitWriter::ub(int bits, std::uint32_t value) {
    // Writes from the highest bit down. bitPos_ 0 means that no byte is open, so a zero byte is
    // appended and only the 1 bits have to be set: on a fresh writer ub(2, 3) and then ub(3, 1)
    // give 11001000, or 0xC8, with bitPos_ at 5. A width of 0 writes nothing; widths above 32
    // would shift out of range.
    for (int i = bits - 1; i >= 0; --i) {
        if (bitPos_ == 0) out_.push_back(0);
        if ((value >> i) & 1u) out_.back() |= static_cast<std::uint8_t>(0x80u >> bitPos_);
        bitPos_ = (bitPos_ + 1) & 7;
    }
}

// The cast keeps the two's complement pattern, of which ub writes the low bits: sb(3, -2) writes
// 110. The width must come from signedBits or be larger, or the sign is lost.
void BitWriter::sb(int bits, std::int32_t value) { ub(bits, static_cast<std::uint32_t>(value)); }

// Writes 16.16 fixed point: 1.5 becomes 98304. The rounding is the same as in fixed16 below, so a
// width measured there also fits the value written here.
void BitWriter::fb(int bits, double value) {
    sb(bits, static_cast<std::int32_t>(std::lround(value * 65536.0)));
}

// The unused bits of the last byte are already zero, as ub appends zero bytes; resetting the
// position is enough, and doing it twice adds nothing.
void BitWriter::align() { bitPos_ = 0; }

// Whole bytes start on a byte boundary, so a caller can go from bit fields to integers without
// calling align. Bits of v above the low eight are dropped.
void BitWriter::u8(std::uint32_t v) {
    align();
    out_.push_back(static_cast<std::uint8_t>(v));
}

// Low byte first, in contrast to the bit fields: 0x1234 is written as 34 12.
void BitWriter::u16(std::uint32_t v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
}

void BitWriter::u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
}

void BitWriter::bytes(const Bytes& b) {
    align();
    out_.insert(out_.end(), b.begin(), b.end());
}

// The terminating zero is the only mark of the end, so a zero byte inside s would cut the text
// short for a reader.
void BitWriter::string(const std::string& s) {
    align();
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
}

// Hands out the writer's own buffer, not a copy. The functions that return Bytes by value copy it
// before their local writer goes away; a caller that keeps the reference must keep the writer too.
const Bytes& BitWriter::data() {
    align();
    return out_;
}

int signedBits(std::int32_t v) {
    // The smallest n with -2^(n-1) <= v <= 2^(n-1)-1: 0 and -1 need 1 bit, 1 needs 2, and 5 needs
    // 4. Testing n < 32 first keeps the shift at 30 or below, and 32 bits are accepted for
    // whatever is left.
    int n = 1;
    while (n < 32 && (v < -(1 << (n - 1)) || v > (1 << (n - 1)) - 1)) ++n;
    return n;
}

int unsignedBits(std::uint32_t v) {
    // Zero needs no bits at all, which lets a shape without lines spend nothing on line indices; 5
    // needs 3. The n < 32 test also prevents a shift by the full width.
    int n = 0;
    while (n < 32 && (v >> n) != 0) ++n;
    return n;
}

void writeRect(BitWriter& w, const Rect& r) {
    // One width serves all four numbers, so the widest decides: with 0 and 4000 as the extremes it
    // is 13. The count has a 5-bit field, so coordinates must fit in 31 signed bits.
    const int n =
        std::max({signedBits(r.xMin), signedBits(r.xMax), signedBits(r.yMin), signedBits(r.yMax)});
    w.ub(5, static_cast<std::uint32_t>(n));
    w.sb(n, r.xMin);
    w.sb(n, r.xMax);
    w.sb(n, r.yMin);
    w.sb(n, r.yMax);
    w.align();
}

namespace {

std::int32_t fixed16(double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); }

}  // namespace

void writeMatrix(BitWriter& w, const Matrix& m) {
    // A matrix starts and ends on a byte boundary. The identity takes two clear flags and a zero
    // 5-bit count, seven bits padded to a single zero byte.
    w.align();
    if (m.a != 1 || m.d != 1) {
        w.ub(1, 1);
        // The width is measured on the rounded 16.16 values, not on the doubles: a scale of 2.0 is
        // 131072 and needs 19 bits.
        const int n = std::max(signedBits(fixed16(m.a)), signedBits(fixed16(m.d)));
        w.ub(5, static_cast<std::uint32_t>(n));
        w.fb(n, m.a);
        w.fb(n, m.d);
    } else {
        w.ub(1, 0);
    }
    // The pair is left out only when both are zero; one non-zero value brings both along, as the
    // reader has a single flag for them.
    if (m.b != 0 || m.c != 0) {
        w.ub(1, 1);
        const int n = std::max(signedBits(fixed16(m.b)), signedBits(fixed16(m.c)));
        w.ub(5, static_cast<std::uint32_t>(n));
        w.fb(n, m.b);
        w.fb(n, m.c);
    } else {
        w.ub(1, 0);
    }
    // Translation has no flag, only its width. With width 0 the two sb calls below write nothing,
    // and the reader takes both offsets as zero.
    const int n = (m.tx == 0 && m.ty == 0) ? 0 : std::max(signedBits(m.tx), signedBits(m.ty));
    w.ub(5, static_cast<std::uint32_t>(n));
    w.sb(n, m.tx);
    w.sb(n, m.ty);
    w.align();
}

void writeColorTransform(BitWriter& w, const ColorTransform& c, bool withAlpha) {
    w.align();
    // Multipliers count 256 as 1.0, so 256 and an added 0 are the neutral values. Without alpha, a
    // difference in the alpha fields must not set a flag, because no alpha value would be written
    // for it.
    const bool hasMult =
        c.multR != 256 || c.multG != 256 || c.multB != 256 || (withAlpha && c.multA != 256);
    const bool hasAdd = c.addR != 0 || c.addG != 0 || c.addB != 0 || (withAlpha && c.addA != 0);
    int n = 1;
    // The width covers all eight values, including those left out later, so it may be larger than
    // needed but not too small. An identity transform still states 10 bits for 256 and comes out
    // as the one byte 0x28. The count has a 4-bit field, so values must fit in 15 signed bits.
    for (std::int32_t v : {c.multR, c.multG, c.multB, c.multA, c.addR, c.addG, c.addB, c.addA}) {
        n = std::max(n, signedBits(v));
    }
    // The add flag comes before the multiply flag, yet the multipliers are written before the
    // added values; the reader expects exactly this crossed order.
    w.ub(1, hasAdd ? 1 : 0);
    w.ub(1, hasMult ? 1 : 0);
    w.ub(4, static_cast<std::uint32_t>(n));
    if (hasMult) {
        w.sb(n, c.multR);
        w.sb(n, c.multG);
        w.sb(n, c.multB);
        if (withAlpha) w.sb(n, c.multA);
    }
    if (hasAdd) {
        w.sb(n, c.addR);
        w.sb(n, c.addG);
        w.sb(n, c.addB);
        if (withAlpha) w.sb(n, c.addA);
    }
    w.align();
}

// ---------------------------------------------------------------------------
// Shapes

void ShapeBuilder::writeColor(BitWriter& w, const Color& c) const {
    w.u8(c.r);
    w.u8(c.g);
    w.u8(c.b);
    // Shape versions 1 and 2 store RGB only; a fourth byte there would shift everything after it.
    if (version_ >= 3) w.u8(c.a);
}

Bytes ShapeBuilder::fillStyle(std::uint8_t kind, const Color& c, const Matrix& m,
                              const std::vector<GradientStop>& stops, int spread, int interpolation,
                              double focal, std::uint16_t bitmapId) const {
    // Serialises one fill at once, so a group holds finished bytes and needs no knowledge of the
    // kind later. Kind 0x00 uses the colour, 0x10, 0x12 and 0x13 use matrix and stops, and any
    // other kind is written as a bitmap id with a matrix; arguments the kind does not use are
    // ignored.
    BitWriter w;
    w.u8(kind);
    if (kind == 0x00) {
        writeColor(w, c);
    } else if (kind == 0x10 || kind == 0x12 || kind == 0x13) {
        writeMatrix(w, m);
        // Spread, interpolation and stop count share one byte: spread 1, interpolation 0 and 3
        // stops give 0x43. The 4-bit count limits a gradient to 15 stops.
        w.ub(2, static_cast<std::uint32_t>(spread));
        w.ub(2, static_cast<std::uint32_t>(interpolation));
        w.ub(4, static_cast<std::uint32_t>(stops.size()));
        for (const GradientStop& s : stops) {
            w.u8(s.ratio);
            writeColor(w, s.color);
        }
        // The focal point is signed 8.8 fixed point, present only for kind 0x13: 0.5 is stored as
        // 128, and -0.5 as the two's complement of 128.
        if (kind == 0x13) w.u16(static_cast<std::uint16_t>(std::lround(focal * 256)));
    } else {
        w.u16(bitmapId);
        writeMatrix(w, m);
    }
    return w.data();
}

int ShapeBuilder::solidFill(Color c) {
    // The size after the push is the style's index, so indices count from 1 and 0 stays free for
    // no fill. They hold only within the newest group; after newStyles they begin at 1 again.
    groups_.back().fills.push_back(fillStyle(0x00, c, {}, {}, 0, 0, 0, 0));
    return static_cast<int>(groups_.back().fills.size());
}

int ShapeBuilder::gradientFill(std::uint8_t kind, const Matrix& m,
                               const std::vector<GradientStop>& stops, int spread,
                               int interpolation, double focal) {
    groups_.back().fills.push_back(fillStyle(kind, {}, m, stops, spread, interpolation, focal, 0));
    return static_cast<int>(groups_.back().fills.size());
}

int ShapeBuilder::bitmapFill(std::uint8_t kind, std::uint16_t bitmapId, const Matrix& m) {
    groups_.back().fills.push_back(fillStyle(kind, {}, m, {}, 0, 0, 0, bitmapId));
    return static_cast<int>(groups_.back().fills.size());
}

int ShapeBuilder::lineStyle(std::uint16_t width, Color c) {
    BitWriter w;
    w.u16(width);
    writeColor(w, c);
    groups_.back().lines.push_back(w.data());
    return static_cast<int>(groups_.back().lines.size());
}

int ShapeBuilder::lineStyle2(std::uint16_t width, Color c, int startCap, int join, int endCap,
                             double miterLimit, bool noClose, int fillOfGroup, bool noHScale,
                             bool noVScale, bool pixelHinting) {
    BitWriter w;
    w.u16(width);
    // The fields from here to the end cap fill exactly two bytes (2+2+1+1+1+1 and 5+1+2 bits).
    // Adding or dropping a bit would make the next whole-byte write pad and shift the record.
    w.ub(2, static_cast<std::uint32_t>(startCap));
    w.ub(2, static_cast<std::uint32_t>(join));
    w.ub(1, fillOfGroup >= 1 ? 1 : 0);
    w.ub(1, noHScale ? 1 : 0);
    w.ub(1, noVScale ? 1 : 0);
    w.ub(1, pixelHinting ? 1 : 0);
    w.ub(5, 0);
    w.ub(1, noClose ? 1 : 0);
    w.ub(2, static_cast<std::uint32_t>(endCap));
    // The miter limit is there only for join 2, as 8.8 fixed point: 3.0 is stored as 768. For
    // other joins the reader goes straight on to the colour or fill.
    if (join == 2) w.u16(static_cast<std::uint16_t>(std::lround(miterLimit * 256)));
    if (fillOfGroup >= 1) {
        // A filled stroke embeds a copy of a fill's bytes in place of the colour, and c is then
        // unused. The fill must already be in the current group; an index past its end makes at()
        // throw.
        w.bytes(groups_.back().fills.at(static_cast<std::size_t>(fillOfGroup - 1)));
    } else {
        w.u8(c.r);
        w.u8(c.g);
        w.u8(c.b);
        w.u8(c.a);
    }
    groups_.back().lines.push_back(w.data());
    return static_cast<int>(groups_.back().lines.size());
}

// Lets consecutive setters share one style-change record: setFill1, setLine and moveTo in a row
// make a single op, and a repeated setter overwrites its earlier value. An edge in between closes
// the record, so later choices affect only later edges.
ShapeBuilder::Op& ShapeBuilder::pendingChange() {
    // Styles chosen after new style arrays go in a record of their own: the
    // arrays' record reads its indices with the old bit widths.
    if (ops_.empty() || ops_.back().kind != Op::Change || ops_.back().newGroup >= 0) {
        ops_.push_back(Op{Op::Change});
    }
    return ops_.back();
}

void ShapeBuilder::newStyles() {
    // The bytes of the new group are written only when the records are, so its styles may still be
    // added after this call. From here on the style functions fill this group, and the indices
    // given to the setters refer to it.
    groups_.emplace_back();
    // The new group's arrays go with a style change of their own.
    ops_.push_back(Op{Op::Change});
    ops_.back().newGroup = static_cast<int>(groups_.size() - 1);
}

void ShapeBuilder::moveTo(std::int32_t x, std::int32_t y) {
    // Moves keep absolute coordinates, while edges store differences from x_ and y_. That is why
    // each pen operation has to update the two fields.
    Op& op = pendingChange();
    op.move = true;
    op.a = x;
    op.b = y;
    x_ = x;
    y_ = y;
}

void ShapeBuilder::setFill0(int index) {
    Op& op = pendingChange();
    op.f0 = true;
    // The index must be 0 or one returned for the group in force at this point; it is written with
    // only as many bits as that group's count needs.
    op.fill0 = static_cast<std::uint32_t>(index);
}

void ShapeBuilder::setFill1(int index) {
    Op& op = pendingChange();
    op.f1 = true;
    op.fill1 = static_cast<std::uint32_t>(index);
}

void ShapeBuilder::setLine(int index) {
    Op& op = pendingChange();
    op.line = true;
    op.lineStyle = static_cast<std::uint32_t>(index);
}

void ShapeBuilder::lineTo(std::int32_t x, std::int32_t y) {
    Op op{Op::Line};
    // Stores the step from the pen: from (100, 100) to (300, 100) gives a = 200 and b = 0, which
    // writeRecords turns into the short horizontal form.
    op.a = x - x_;
    op.b = y - y_;
    ops_.push_back(op);
    x_ = x;
    y_ = y;
}

void ShapeBuilder::curveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
    Op op{Op::Curve};
    // The control point is relative to the pen, and the end point relative to the control point,
    // not to the pen: from (0, 0) by (100, 0) to (100, 100) the four values are 100, 0, 0, 100.
    op.a = cx - x_;
    op.b = cy - y_;
    op.c = x - cx;
    op.d = y - cy;
    ops_.push_back(op);
    x_ = x;
    y_ = y;
}

void ShapeBuilder::rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // Styles have to be chosen before this call to apply to the outline. With y pointing down and
    // positive sizes the path runs clockwise, so the inside lies to the right of each edge, the
    // side fill 1 paints.
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    lineTo(x, y);
}

void ShapeBuilder::writeGroup(BitWriter& w, const Group& g) const {
    auto count = [&](std::size_t n) {
        // 0xFF in the count byte announces a 16-bit count, so 255 itself already needs the long
        // form: FF FF 00.
        if (n >= 0xFF) {
            w.u8(0xFF);
            w.u16(static_cast<std::uint32_t>(n));
        } else {
            w.u8(static_cast<std::uint32_t>(n));
        }
    };
    count(g.fills.size());
    for (const Bytes& f : g.fills) w.bytes(f);
    count(g.lines.size());
    for (const Bytes& l : g.lines) w.bytes(l);
}

void ShapeBuilder::writeRecords(BitWriter& w, bool withStyles) const {
    // Follows the group in force while walking the ops, as the width of each style index depends
    // on it. Without styles, as for glyphs, the widths are fixed at one fill bit and no line bits.
    std::size_t group = 0;
    // The bit counts are 4-bit fields: styles beyond 32767 cannot be selected.
    auto bitsOf = [&](std::size_t g, int& fillBits, int& lineBits) {
        // The width must hold the count itself, since indices run from 0 to the count: 3 fills
        // need 2 bits, 4 fills need 3.
        fillBits =
            withStyles
                ? std::min(15, unsignedBits(static_cast<std::uint32_t>(groups_[g].fills.size())))
                : 1;
        lineBits =
            withStyles
                ? std::min(15, unsignedBits(static_cast<std::uint32_t>(groups_[g].lines.size())))
                : 0;
    };
    int fillBits = 0, lineBits = 0;
    bitsOf(group, fillBits, lineBits);
    w.ub(4, static_cast<std::uint32_t>(fillBits));
    w.ub(4, static_cast<std::uint32_t>(lineBits));
    for (const Op& op : ops_) {
        if (op.kind == Op::Change) {
            // A 0 bit marks a non-edge record, followed by five flags in this fixed order. All
            // five clear would read as the end of the shape; it does not happen here, because the
            // callers of pendingChange each set a flag and newStyles sets newGroup.
            w.ub(1, 0);
            w.ub(1, op.newGroup >= 0 ? 1 : 0);
            w.ub(1, op.line ? 1 : 0);
            w.ub(1, op.f1 ? 1 : 0);
            w.ub(1, op.f0 ? 1 : 0);
            w.ub(1, op.move ? 1 : 0);
            if (op.move) {
                // The target is measured from the shape's origin, not from the pen, and has its
                // own 5-bit width.
                const int n = std::max(signedBits(op.a), signedBits(op.b));
                w.ub(5, static_cast<std::uint32_t>(n));
                w.sb(n, op.a);
                w.sb(n, op.b);
            }
            // Fill 0 comes before fill 1 here, although their flags were written the other way
            // round.
            if (op.f0) w.ub(fillBits, op.fill0);
            if (op.f1) w.ub(fillBits, op.fill1);
            if (op.line) w.ub(lineBits, op.lineStyle);
            if (op.newGroup >= 0) {
                // Switched only after the indices above, which the reader decodes with the old
                // widths. The new arrays begin on a byte boundary, and the new widths follow them
                // and hold for the next records.
                group = static_cast<std::size_t>(op.newGroup);
                writeGroup(w, groups_[group]);
                bitsOf(group, fillBits, lineBits);
                w.ub(4, static_cast<std::uint32_t>(fillBits));
                w.ub(4, static_cast<std::uint32_t>(lineBits));
            }
        } else if (op.kind == Op::Line) {
            // The field stores the width less 2 in 4 bits, hence the minimum of 2 and a maximum of
            // 17. An edge may therefore move at most 65535 units in the positive direction on an
            // axis; a longer one has to be split by the caller.
            const int n = std::max({2, signedBits(op.a), signedBits(op.b)});
            w.ub(1, 1);
            w.ub(1, 1);
            w.ub(4, static_cast<std::uint32_t>(n - 2));
            if (op.a != 0 && op.b != 0) {
                w.ub(1, 1);
                w.sb(n, op.a);
                w.sb(n, op.b);
            } else if (op.a == 0) {
                // A purely vertical edge stores only its y step. A zero-length edge also ends up
                // here, with a step of 0.
                w.ub(1, 0);
                w.ub(1, 1);
                w.sb(n, op.b);
            } else {
                w.ub(1, 0);
                w.ub(1, 0);
                w.sb(n, op.a);
            }
        } else {
            // The four steps share one width, so the largest sets the cost of all. The 0 after the
            // edge bit tells the reader that this is a curve and not a line.
            const int n = std::max(
                {2, signedBits(op.a), signedBits(op.b), signedBits(op.c), signedBits(op.d)});
            w.ub(1, 1);
            w.ub(1, 0);
            w.ub(4, static_cast<std::uint32_t>(n - 2));
            w.sb(n, op.a);
            w.sb(n, op.b);
            w.sb(n, op.c);
            w.sb(n, op.d);
        }
    }
    // Six zero bits, a non-edge record with no flags, end the list; the padding after them belongs
    // to no record.
    w.ub(1, 0);
    w.ub(5, 0);
    w.align();
}

Bytes ShapeBuilder::defineShape(std::uint16_t id, const Rect& bounds) const {
    BitWriter w;
    w.u16(id);
    writeRect(w, bounds);
    // From version 4 a second rectangle for the edges without their strokes follows; the same
    // bounds serve for both here. The flags byte carries only the winding rule.
    if (version_ >= 4) {
        writeRect(w, bounds);
        w.u8(nonZeroWinding_ ? 0x04 : 0);
    }
    // Only the first group goes in front of the records. Groups opened by newStyles are written
    // inside the records, at the style change that brings them in.
    writeGroup(w, groups_.front());
    writeRecords(w, true);
    return w.data();
}

Bytes ShapeBuilder::edges() const {
    BitWriter w;
    // The style arrays are left out, but the index widths still come from this builder's own
    // counts. A builder used for a morph must therefore hold as many styles as its indices need,
    // though their content is not written here.
    writeRecords(w, true);
    return w.data();
}

Bytes defineMorphShape(std::uint16_t id, int version, const Rect& startBounds,
                       const Rect& endBounds, const std::vector<MorphFill>& fills,
                       const std::vector<MorphLine>& lines, const ShapeBuilder& start,
                       const ShapeBuilder& end) {
    // Styles go into a buffer of their own, because the tag states the distance to the end shape's
    // edges before them, and that depends on their size.
    BitWriter styles;
    auto rgba = [&](const Color& c) {
        styles.u8(c.r);
        styles.u8(c.g);
        styles.u8(c.b);
        styles.u8(c.a);
    };
    auto count = [&](std::size_t n) {
        if (n >= 0xFF) {
            styles.u8(0xFF);
            styles.u16(static_cast<std::uint32_t>(n));
        } else {
            styles.u8(static_cast<std::uint32_t>(n));
        }
    };
    count(fills.size());
    for (const MorphFill& f : fills) {
        styles.u8(f.kind);
        // Each attribute is stored as a pair, start then end, and colours have alpha in both morph
        // versions.
        if (f.kind == 0x00) {
            rgba(f.start);
            rgba(f.end);
            continue;
        }
        if (f.kind >= 0x40) {
            styles.u16(f.bitmapId);
            writeMatrix(styles, f.startMatrix);
            writeMatrix(styles, f.endMatrix);
            continue;
        }
        writeMatrix(styles, f.startMatrix);
        writeMatrix(styles, f.endMatrix);
        // One count serves both gradients, so they need equally many stops: a shorter end list
        // makes at() throw, and surplus end stops are not written.
        styles.u8(static_cast<std::uint32_t>(f.startStops.size()));
        for (std::size_t i = 0; i < f.startStops.size(); ++i) {
            styles.u8(f.startStops[i].ratio);
            rgba(f.startStops[i].color);
            styles.u8(f.endStops.at(i).ratio);
            rgba(f.endStops.at(i).color);
        }
    }
    count(lines.size());
    for (const MorphLine& l : lines) {
        styles.u16(l.startWidth);
        styles.u16(l.endWidth);
        if (version >= 2) {
            // Caps and join; no fill, no scale flags, no hinting, closed.
            styles.ub(2, static_cast<std::uint32_t>(l.startCap));
            styles.ub(2, static_cast<std::uint32_t>(l.join));
            styles.ub(4, 0);
            styles.ub(5, 0);
            styles.ub(1, 0);
            styles.ub(2, static_cast<std::uint32_t>(l.endCap));
            if (l.join == 2)
                styles.u16(static_cast<std::uint32_t>(std::lround(l.miterLimit * 256)));
        }
        rgba(l.start);
        rgba(l.end);
    }
    // A reference into styles, so nothing more may be written to that buffer from here on.
    const Bytes& styleBytes = styles.data();
    const Bytes startEdges = start.edges();
    BitWriter w;
    w.u16(id);
    writeRect(w, startBounds);
    writeRect(w, endBounds);
    if (version >= 2) {
        writeRect(w, startBounds);
        writeRect(w, endBounds);
        w.u8(0);
    }
    // The distance from just after this field to the end edges: 40 bytes of styles and 25 of start
    // edges give 65. A reader jumps by it, so it must cover exactly the two blocks written next.
    w.u32(static_cast<std::uint32_t>(styleBytes.size() + startEdges.size()));
    w.bytes(styleBytes);
    w.bytes(startEdges);
    w.bytes(end.edges());
    return w.data();
}

Bytes ShapeBuilder::glyph() const {
    BitWriter w;
    // Glyphs have no style arrays and one-bit fill indices, so the outline can select only fill 0
    // or 1.
    writeRecords(w, false);
    return w.data();
}

// ---------------------------------------------------------------------------
// Tags and the timeline

void TagList::add(std::uint16_t code, const Bytes& body, bool forceLong) {
    BitWriter w;
    // The code takes the upper ten bits and the length the lower six. Code 26 with a 10-byte body
    // gives 0x068A, stored as 8A 06. Length 63 is the mark for a 32-bit length that follows, so
    // bodies of 63 bytes and more use the long form, as does any body with forceLong.
    if (body.size() < 0x3F && !forceLong) {
        w.u16(static_cast<std::uint32_t>(code << 6) | static_cast<std::uint32_t>(body.size()));
    } else {
        w.u16(static_cast<std::uint32_t>(code << 6) | 0x3Fu);
        w.u32(static_cast<std::uint32_t>(body.size()));
    }
    w.bytes(body);
    const Bytes& b = w.data();
    out_.insert(out_.end(), b.begin(), b.end());
}

std::uint16_t placeTag(const Place& p) {
    // Anything the older tag has no field for requires 70; otherwise 26 is enough. The body is
    // built from the same decision, so a caller must pass this result to TagList::add together
    // with placeObject2or3 of the same Place.
    const bool three = !p.className.empty() || p.blendMode >= 0 || p.blurFilters > 0 ||
                       !p.filters.empty() || p.visible >= 0;
    return three ? 70 : 26;
}

Bytes placeObject2or3(const Place& p) {
    const bool three = placeTag(p) == 70;
    BitWriter w;
    std::uint32_t f1 = 0;
    // Each flag announces a field further down, so the conditions here and there must stay the
    // same. Negative values mean absent for ratio, character, blend mode and visibility, as 0 is a
    // valid value for them.
    if (p.clipDepth != 0) f1 |= 0x40;
    if (!p.name.empty()) f1 |= 0x20;
    if (p.ratio >= 0) f1 |= 0x10;
    if (p.hasColorTransform) f1 |= 0x08;
    if (p.hasMatrix) f1 |= 0x04;
    if (p.character >= 0) f1 |= 0x02;
    if (p.move) f1 |= 0x01;
    w.u8(f1);
    if (three) {
        std::uint32_t f2 = 0;
        if (p.visible >= 0) f2 |= 0x20;
        if (!p.className.empty()) f2 |= 0x08;
        if (p.blendMode >= 0) f2 |= 0x02;
        if (p.blurFilters > 0 || !p.filters.empty()) f2 |= 0x01;
        w.u8(f2);
    }
    w.u16(p.depth);
    // The fields follow the reader's fixed order, not the order of the flag bits; swapping two of
    // them would make it misread the rest of the tag.
    if (three && !p.className.empty()) w.string(p.className);
    if (p.character >= 0) w.u16(static_cast<std::uint32_t>(p.character));
    if (p.hasMatrix) writeMatrix(w, p.matrix);
    if (p.hasColorTransform) writeColorTransform(w, p.colorTransform, true);
    if (p.ratio >= 0) w.u16(static_cast<std::uint32_t>(p.ratio));
    if (!p.name.empty()) w.string(p.name);
    if (p.clipDepth != 0) w.u16(p.clipDepth);
    if (p.blurFilters > 0 || !p.filters.empty()) {
        // One count covers both sources: the plain blurs written out below and the ready-made
        // filters after them. It is a single byte, so their sum must stay below 256.
        w.u8(static_cast<std::uint32_t>(p.blurFilters) +
             static_cast<std::uint32_t>(p.filters.size()));
        for (int i = 0; i < p.blurFilters; ++i) {
            w.u8(1);         // blur
            w.u32(0x40000);  // 4.0 horizontally
            w.u32(0x40000);  // and vertically
            w.u8(1 << 3);    // one pass
        }
        for (const Bytes& f : p.filters) w.bytes(f);
    }
    if (p.blendMode >= 0) w.u8(static_cast<std::uint32_t>(p.blendMode));
    if (p.visible >= 0) w.u8(static_cast<std::uint32_t>(p.visible));
    return w.data();
}

namespace {

void fixed16(BitWriter& w, double v) {
    w.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536))));
}
void fixed8(BitWriter& w, double v) {
    // Signed 8.8 fixed point: -1.5 becomes -384 and is stored as 0xFE80. Going through int16_t
    // keeps the sign pattern in the low 16 bits.
    w.u16(static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(v * 256))) & 0xFFFF);
}
void float32(BitWriter& w, float v) {
    std::uint32_t bits = 0;
    // Copies the bit pattern, not the value: 1.0f is written as 00 00 80 3F, while a cast would
    // give the integer 1.
    std::memcpy(&bits, &v, 4);
    w.u32(bits);
}
void rgba(BitWriter& w, const Color& c) {
    w.u8(c.r);
    w.u8(c.g);
    w.u8(c.b);
    w.u8(c.a);
}

// The blur, the angle and distance (when given), the strength.
void spread(BitWriter& w, double blurX, double blurY, const double* angleAndDistance,
            double strength) {
    fixed16(w, blurX);
    fixed16(w, blurY);
    // Glow has neither angle nor distance, and the reader knows this from the filter id alone, so
    // the pair is dropped and not written as zeros.
    if (angleAndDistance != nullptr) {
        fixed16(w, angleAndDistance[0]);
        fixed16(w, angleAndDistance[1]);
    }
    fixed8(w, strength);
}

// Inner, knockout, composite source, (on top), passes.
void filterFlags(BitWriter& w, bool inner, bool knockout, bool composite, int onTop, int passes) {
    w.ub(1, inner ? 1 : 0);
    w.ub(1, knockout ? 1 : 0);
    w.ub(1, composite ? 1 : 0);
    // A negative onTop means that the filter has no such bit. The passes then take 5 bits and not
    // 4, so the flags fill exactly one byte either way; passes can go up to 31 or 15.
    if (onTop >= 0) w.ub(1, static_cast<std::uint32_t>(onTop));
    w.ub(onTop >= 0 ? 4 : 5, static_cast<std::uint32_t>(passes));
}

}  // namespace

Bytes blurFilter(double blurX, double blurY, int passes) {
    BitWriter w;
    w.u8(1);
    fixed16(w, blurX);
    fixed16(w, blurY);
    // The passes sit in the upper five bits and the rest is zero, so one pass gives 0x08, the same
    // byte as placeObject2or3 writes for its plain blurs.
    w.ub(5, static_cast<std::uint32_t>(passes));
    w.ub(3, 0);
    return w.data();
}

Bytes dropShadowFilter(Color c, double blurX, double blurY, double angle, double distance,
                       double strength, bool inner, bool knockout, bool hideObject, int passes) {
    BitWriter w;
    w.u8(0);
    rgba(w, c);
    const double offset[] = {angle, distance};
    spread(w, blurX, blurY, offset, strength);
    // The format has a bit for compositing the source, which is the opposite of hiding the object,
    // hence the negation.
    filterFlags(w, inner, knockout, !hideObject, -1, passes);
    return w.data();
}

Bytes glowFilter(Color c, double blurX, double blurY, double strength, bool inner, bool knockout,
                 int passes) {
    BitWriter w;
    w.u8(2);
    rgba(w, c);
    spread(w, blurX, blurY, nullptr, strength);
    filterFlags(w, inner, knockout, true, -1, passes);
    return w.data();
}

Bytes bevelFilter(Color shadow, Color highlight, double blurX, double blurY, double angle,
                  double distance, double strength, bool inner, bool knockout, bool onTop,
                  int passes) {
    BitWriter w;
    w.u8(3);
    rgba(w, shadow);
    rgba(w, highlight);
    const double offset[] = {angle, distance};
    spread(w, blurX, blurY, offset, strength);
    filterFlags(w, inner, knockout, true, onTop ? 1 : 0, passes);
    return w.data();
}

Bytes gradientFilter(int id, const std::vector<GradientStop>& stops, double blurX, double blurY,
                     double angle, double distance, double strength, bool inner, bool knockout,
                     bool onTop, int passes) {
    BitWriter w;
    w.u8(static_cast<std::uint32_t>(id));
    w.u8(static_cast<std::uint32_t>(stops.size()));
    // All colours come first and then all ratios, unlike the gradient fills of shapes, where each
    // ratio stands next to its colour. The two loops must not be merged.
    for (const GradientStop& s : stops) rgba(w, s.color);
    for (const GradientStop& s : stops) w.u8(s.ratio);
    const double offset[] = {angle, distance};
    spread(w, blurX, blurY, offset, strength);
    filterFlags(w, inner, knockout, true, onTop ? 1 : 0, passes);
    return w.data();
}

Bytes colorMatrixFilter(const std::vector<float>& matrix) {
    BitWriter w;
    w.u8(6);
    // The record has exactly 20 numbers and no count. A shorter matrix is filled up with zeros and
    // values beyond the twentieth are ignored.
    for (std::size_t i = 0; i < 20; ++i) float32(w, i < matrix.size() ? matrix[i] : 0.0f);
    return w.data();
}

Bytes convolutionFilter(int matrixX, int matrixY, float divisor, float bias,
                        const std::vector<float>& matrix, Color defaultColor, bool clamp,
                        bool preserveAlpha) {
    BitWriter w;
    w.u8(5);
    w.u8(static_cast<std::uint32_t>(matrixX));
    w.u8(static_cast<std::uint32_t>(matrixY));
    float32(w, divisor);
    float32(w, bias);
    // No count is written: the reader takes matrixX * matrixY numbers, so the matrix must have
    // just that size or the fields after it shift.
    for (float v : matrix) float32(w, v);
    rgba(w, defaultColor);
    w.ub(6, 0);
    w.ub(1, clamp ? 1 : 0);
    w.ub(1, preserveAlpha ? 1 : 0);
    return w.data();
}

Bytes placeObject1(std::uint16_t character, std::uint16_t depth, const Matrix& m,
                   const ColorTransform* cx) {
    BitWriter w;
    w.u16(character);
    w.u16(depth);
    writeMatrix(w, m);
    // No flag tells of the transform; a reader knows it from bytes left in the tag. This old form
    // has no alpha, so the alpha fields of cx are dropped.
    if (cx != nullptr) writeColorTransform(w, *cx, false);
    return w.data();
}

Bytes removeObject(std::uint16_t character, std::uint16_t depth) {
    BitWriter w;
    w.u16(character);
    w.u16(depth);
    return w.data();
}

Bytes removeObject2(std::uint16_t depth) {
    BitWriter w;
    w.u16(depth);
    return w.data();
}

Bytes frameLabel(const std::string& label) {
    BitWriter w;
    w.string(label);
    return w.data();
}

Bytes defineSprite(std::uint16_t id, std::uint16_t frames, const TagList& tags) {
    BitWriter w;
    w.u16(id);
    w.u16(frames);
    // The nested tags carry their own headers. The closing End tag below, code 0 and length 0, is
    // added here, so the list must not contain one itself.
    w.bytes(tags.bytes());
    w.u16(0);  // End
    return w.data();
}

Bytes setBackground(Color c) { return {c.r, c.g, c.b}; }

Bytes defineScalingGrid(std::uint16_t id, const Rect& grid) {
    BitWriter w;
    w.u16(id);
    writeRect(w, grid);
    return w.data();
}

Bytes linkage(const std::vector<std::pair<std::uint16_t, std::string>>& names) {
    BitWriter w;
    w.u16(static_cast<std::uint32_t>(names.size()));
    for (const auto& n : names) {
        w.u16(n.first);
        w.string(n.second);
    }
    return w.data();
}

// ---------------------------------------------------------------------------
// Bitmaps

namespace {

Bytes deflate(const Bytes& in) {
    // The bound covers the worst case, so the buffer is large enough for data that does not
    // shrink. compress2 then sets size to the bytes used, and the rest is cut off.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    out.resize(size);
    return out;
}

}  // namespace

Bytes defineBitsLossless32(std::uint16_t id, int w, int h, const Bytes& rgba, bool withAlpha) {
    Bytes raw;
    // Turns RGBA into alpha-first pixels with premultiplied colours: red 200 at alpha 128 becomes
    // 200 * 128 / 255 = 100. Without alpha, a is 255 and the colours stay as they are. Four bytes
    // a pixel need no row padding, and an incomplete last pixel is dropped.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = withAlpha ? rgba[i + 3] : 255;
        raw.push_back(static_cast<std::uint8_t>(withAlpha ? a : 0xFF));
        for (int c = 0; c < 3; ++c) raw.push_back(static_cast<std::uint8_t>(rgba[i + c] * a / 255));
    }
    BitWriter b;
    b.u16(id);
    b.u8(5);
    b.u16(static_cast<std::uint32_t>(w));
    b.u16(static_cast<std::uint32_t>(h));
    b.bytes(deflate(raw));
    return b.data();
}

Bytes defineBitsLosslessMapped(std::uint16_t id, int w, int h, const std::vector<Color>& palette,
                               const Bytes& indices, bool withAlpha) {
    Bytes raw;
    for (const Color& c : palette) {
        raw.push_back(c.r);
        raw.push_back(c.g);
        raw.push_back(c.b);
        if (withAlpha) raw.push_back(c.a);
    }
    // Rows are padded to a multiple of four bytes: a width of 5 gives rows of 8, with three zero
    // indices at the end. The source indices are packed without padding, so they are addressed by
    // w and not by row.
    const int row = (w + 3) & ~3;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < row; ++x) {
            raw.push_back(x < w ? indices[static_cast<std::size_t>(y * w + x)] : 0);
        }
    }
    BitWriter b;
    b.u16(id);
    b.u8(3);
    b.u16(static_cast<std::uint32_t>(w));
    b.u16(static_cast<std::uint32_t>(h));
    // The palette size is stored less one, so 256 colours fit in the byte; the palette must have
    // at least one entry.
    b.u8(static_cast<std::uint32_t>(palette.size() - 1));
    b.bytes(deflate(raw));
    return b.data();
}

Bytes defineBitsLossless15(std::uint16_t id, int w, int h, const std::vector<std::uint16_t>& px) {
    Bytes raw;
    // The padded row length in bytes at two bytes a pixel: a width of 3 takes 6 bytes, rounded up
    // to 8, so the loop below runs over 4 pixels and the last is zero.
    const int row = (w * 2 + 3) & ~3;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < row / 2; ++x) {
            const std::uint16_t v = x < w ? px[static_cast<std::size_t>(y * w + x)] : 0;
            // These pixels are stored high byte first, unlike the integers of the tag, so u16
            // order would swap their halves.
            raw.push_back(static_cast<std::uint8_t>(v >> 8));
            raw.push_back(static_cast<std::uint8_t>(v & 0xFF));
        }
    }
    BitWriter b;
    b.u16(id);
    b.u8(4);
    b.u16(static_cast<std::uint32_t>(w));
    b.u16(static_cast<std::uint32_t>(h));
    b.bytes(deflate(raw));
    return b.data();
}

Bytes encodeJpeg(int w, int h, const Bytes& rgb) { return pngwriter::encodeJpeg(w, h, rgb, 100); }

Bytes encodePng(int w, int h, const Bytes& rgba) { return pngwriter::encodePng(w, h, rgba); }

Bytes defineBitsJpeg2(std::uint16_t id, const Bytes& image) {
    BitWriter b;
    b.u16(id);
    // The image runs to the end of the tag, so no length is stored.
    b.bytes(image);
    return b.data();
}

Bytes defineBitsJpeg3(std::uint16_t id, const Bytes& image, const Bytes& alpha) {
    BitWriter b;
    b.u16(id);
    // The length of the image tells the reader where the compressed alpha begins. The alpha plane
    // is packed separately, as the image data is stored as it is.
    b.u32(static_cast<std::uint32_t>(image.size()));
    b.bytes(image);
    b.bytes(deflate(alpha));
    return b.data();
}

// ---------------------------------------------------------------------------
// Fonts, text, buttons

Bytes defineFont1(std::uint16_t id, const std::vector<GlyphDef>& glyphs) {
    BitWriter b;
    b.u16(id);
    // Offsets count from the start of the table, so the first equals the table's size: 3 glyphs
    // give 6. No count is written, as a reader gets it by halving that first offset. Table and
    // outlines together must stay within 16 bits.
    std::uint32_t offset = static_cast<std::uint32_t>(glyphs.size() * 2);
    for (const GlyphDef& g : glyphs) {
        b.u16(offset);
        offset += static_cast<std::uint32_t>(g.outline.size());
    }
    for (const GlyphDef& g : glyphs) b.bytes(g.outline);
    return b.data();
}

Bytes defineFont2(std::uint16_t id, int version, const std::string& name,
                  const std::vector<GlyphDef>& glyphs, bool wideOffsets) {
    BitWriter b;
    b.u16(id);
    b.u8(0x80 | (wideOffsets ? 0x08 : 0) | 0x04);  // layout, wide codes
    b.u8(0);
    // The length has one byte and there is no terminator, so a name may have at most 255 bytes.
    b.u8(static_cast<std::uint32_t>(name.size()));
    for (char c : name) b.u8(static_cast<std::uint8_t>(c));
    b.u16(static_cast<std::uint32_t>(glyphs.size()));
    const std::uint32_t entry = wideOffsets ? 4 : 2;
    // The table has one entry more than there are glyphs, for the code table: 2 glyphs with narrow
    // offsets start at (2 + 1) * 2 = 6. After the loop the offset has passed all the outlines,
    // which is where the codes begin.
    std::uint32_t offset = static_cast<std::uint32_t>((glyphs.size() + 1) * entry);
    auto put = [&](std::uint32_t v) { wideOffsets ? b.u32(v) : b.u16(v); };
    for (const GlyphDef& g : glyphs) {
        put(offset);
        offset += static_cast<std::uint32_t>(g.outline.size());
    }
    put(offset);  // code table
    for (const GlyphDef& g : glyphs) b.bytes(g.outline);
    for (const GlyphDef& g : glyphs) b.u16(g.code);
    // Version 3 measures in units 20 times finer, so 800 becomes 16000. The advances are written
    // as given and must already be in the scale of the version.
    b.u16(static_cast<std::uint32_t>(version >= 3 ? 16000 : 800));  // ascent
    b.u16(static_cast<std::uint32_t>(version >= 3 ? 4000 : 200));   // descent
    b.u16(0);                                                       // leading
    for (const GlyphDef& g : glyphs) b.u16(static_cast<std::uint16_t>(g.advance));
    // The layout flag promises a rectangle for each glyph, so default ones fill the place.
    for (std::size_t i = 0; i < glyphs.size(); ++i) writeRect(b, Rect{});
    b.u16(0);  // no kerning
    return b.data();
}

Bytes defineText(std::uint16_t id, int version, const Rect& bounds, const Matrix& m,
                 const std::vector<TextRun>& runs) {
    BitWriter b;
    b.u16(id);
    writeRect(b, bounds);
    writeMatrix(b, m);
    // A first pass over all the runs finds the widths, since they are stated once in front of the
    // runs and hold for every glyph in them.
    std::uint32_t maxIndex = 0;
    std::int32_t maxAdvance = 0;
    for (const TextRun& r : runs) {
        for (const auto& g : r.glyphs) {
            maxIndex = std::max(maxIndex, g.first);
            maxAdvance = std::max(maxAdvance, std::abs(g.second));
        }
    }
    // At least one bit, so that text using only glyph 0 still has an index field.
    const int glyphBits = std::max(1, unsignedBits(maxIndex));
    // Room for the negative of the largest magnitude; 32 bits hold any.
    const int advanceBits = std::min(32, signedBits(maxAdvance) + 1);
    b.u8(static_cast<std::uint32_t>(glyphBits));
    b.u8(static_cast<std::uint32_t>(advanceBits));
    for (const TextRun& r : runs) {
        // The top bit marks a run and is always set, so no run can be mistaken for the zero byte
        // that ends the list.
        std::uint32_t flags = 0x80;
        if (r.font >= 0) flags |= 0x08;
        if (r.hasColor) flags |= 0x04;
        if (r.hasY) flags |= 0x02;
        if (r.hasX) flags |= 0x01;
        b.u8(flags);
        if (r.font >= 0) b.u16(static_cast<std::uint32_t>(r.font));
        if (r.hasColor) {
            b.u8(r.color.r);
            b.u8(r.color.g);
            b.u8(r.color.b);
            if (version >= 2) b.u8(r.color.a);
        }
        // The offsets stand between the colour and the height, and x precedes y although its flag
        // bit is the lower one. The height belongs to the font and is written only with it.
        if (r.hasX) b.u16(static_cast<std::uint16_t>(r.x));
        if (r.hasY) b.u16(static_cast<std::uint16_t>(r.y));
        if (r.font >= 0) b.u16(r.height);
        // The glyph count is a single byte, so text of more than 255 glyphs has to be split over
        // several runs.
        b.u8(static_cast<std::uint32_t>(r.glyphs.size()));
        for (const auto& g : r.glyphs) {
            b.ub(glyphBits, g.first);
            b.sb(advanceBits, g.second);
        }
        // The next run starts on a whole byte, even if the glyph entries end inside one.
        b.align();
    }
    b.u8(0);
    return b.data();
}

Bytes defineEditText(const EditText& e) {
    BitWriter b;
    b.u16(e.id);
    writeRect(b, e.bounds);
    // The flags come before the fields they announce, so each condition here is repeated at its
    // field below. A negative font, maxLength or align means that the field is absent.
    std::uint32_t f1 = 0, f2 = 0;
    if (e.hasText) f1 |= 0x80;
    if (e.wordWrap) f1 |= 0x40;
    if (e.multiline) f1 |= 0x20;
    if (e.password) f1 |= 0x10;
    if (e.readOnly) f1 |= 0x08;
    if (e.hasColor) f1 |= 0x04;
    if (e.maxLength >= 0) f1 |= 0x02;
    if (e.font >= 0) f1 |= 0x01;
    if (e.align >= 0) f2 |= 0x20;
    if (e.border) f2 |= 0x08;
    if (e.html) f2 |= 0x02;
    if (e.useOutlines) f2 |= 0x01;
    b.u8(f1);
    b.u8(f2);
    if (e.font >= 0) {
        b.u16(static_cast<std::uint32_t>(e.font));
        b.u16(e.height);
    }
    if (e.hasColor) {
        b.u8(e.color.r);
        b.u8(e.color.g);
        b.u8(e.color.b);
        b.u8(e.color.a);
    }
    if (e.maxLength >= 0) b.u16(static_cast<std::uint32_t>(e.maxLength));
    if (e.align >= 0) {
        b.u8(static_cast<std::uint32_t>(e.align));
        b.u16(e.leftMargin);
        b.u16(e.rightMargin);
        b.u16(e.indent);
        b.u16(static_cast<std::uint16_t>(e.leading));
    }
    // The variable name has no flag and is always written; an empty one leaves just its
    // terminating zero. The initial text has a flag and comes last.
    b.string(e.variable);
    if (e.hasText) b.string(e.text);
    return b.data();
}

Bytes defineButton(std::uint16_t id, int version, const std::vector<ButtonRecord>& records) {
    BitWriter b;
    b.u16(id);
    if (version >= 2) {
        b.u8(0);
        b.u16(0);  // no actions
    }
    for (const ButtonRecord& r : records) {
        // Filters and blend modes exist only from version 2 on. For an older button they are
        // silently left out, together with their flag bits.
        const bool filters = version >= 2 && !r.filters.empty();
        const bool blend = version >= 2 && r.blendMode >= 0;
        // The low four bits name the states that show the character. A record needs at least one
        // flag, or its first byte would be zero and read as the end of the list.
        b.u8((blend ? 0x20u : 0u) | (filters ? 0x10u : 0u) | (r.hit ? 8u : 0u) |
             (r.down ? 4u : 0u) | (r.over ? 2u : 0u) | (r.up ? 1u : 0u));
        b.u16(r.character);
        b.u16(r.depth);
        writeMatrix(b, r.matrix);
        // From version 2 on the transform is always there, without a flag, even if it changes
        // nothing.
        if (version >= 2) writeColorTransform(b, r.colorTransform, true);
        if (filters) {
            b.u8(static_cast<std::uint32_t>(r.filters.size()));
            for (const Bytes& f : r.filters) b.bytes(f);
        }
        if (blend) b.u8(static_cast<std::uint32_t>(r.blendMode));
    }
    b.u8(0);
    if (version < 2) b.u8(0);  // empty action list
    return b.data();
}

// ---------------------------------------------------------------------------
// The movie file

Bytes movie(int version, int widthPx, int heightPx, double fps, std::uint16_t frames,
            const TagList& tags, Compression compression) {
    // Everything after the first eight bytes is built first, as the header states its length and
    // the compressed forms pack it as one block.
    BitWriter body;
    // The stage is measured in twentieths of a pixel: a width of 800 pixels is 16000.
    writeRect(body, Rect{0, widthPx * 20, 0, heightPx * 20});
    // The frame rate is 8.8 fixed point: 30 becomes 7680, stored as 00 1E.
    body.u16(static_cast<std::uint32_t>(std::lround(fps * 256)));
    body.u16(frames);
    body.bytes(tags.bytes());
    body.u16(0);  // End
    const Bytes& inner = body.data();
    // The length is that of the uncompressed movie in all three forms, plus 8 for the three
    // letters, the version and the length itself.
    const std::uint32_t length = static_cast<std::uint32_t>(inner.size() + 8);
    BitWriter out;
    // The first letter tells a reader how the rest is packed, so it must match the branch taken
    // below.
    out.u8(compression == Compression::None ? 'F' : compression == Compression::Zlib ? 'C' : 'Z');
    out.u8('W');
    out.u8('S');
    out.u8(static_cast<std::uint32_t>(version));
    out.u32(length);
    if (compression == Compression::None) {
        out.bytes(inner);
    } else if (compression == Compression::Zlib) {
        out.bytes(deflate(inner));
    } else {
        // .lzma stream: 5 property bytes, 8 size bytes, then the data.
        lzma_options_lzma options;
        lzma_lzma_preset(&options, 6);
        lzma_stream z = LZMA_STREAM_INIT;
        if (lzma_alone_encoder(&z, &options) != LZMA_OK) throw std::runtime_error("lzma");
        Bytes packed(inner.size() + inner.size() / 2 + 1024);
        // All the input and the whole output buffer are given at once, so one call with
        // LZMA_FINISH can complete the stream. Should the result not fit, it does not return
        // LZMA_STREAM_END, and the check below throws.
        z.next_in = inner.data();
        z.avail_in = inner.size();
        z.next_out = packed.data();
        z.avail_out = packed.size();
        const lzma_ret rc = lzma_code(&z, LZMA_FINISH);
        const std::size_t size = packed.size() - z.avail_out;
        // Released before the result is checked, so that the throw below does not leave the
        // encoder's memory behind; size has already been taken from z.
        lzma_end(&z);
        if (rc != LZMA_STREAM_END || size < 13) throw std::runtime_error("lzma");
        // The movie format keeps the five property bytes but not the eight size bytes, and the
        // stated length counts only the data after both: a stream of 1013 bytes gives 1000.
        out.u32(static_cast<std::uint32_t>(size - 13));
        out.bytes(Bytes(packed.begin(), packed.begin() + 5));
        out.bytes(Bytes(packed.begin() + 13, packed.begin() + static_cast<long>(size)));
    }
    return out.data();
}

}  // namespace swfwriter
