/*
 * Turns the filter list of a placed object or button record into SwfFilter values. The list reader
 * takes a count and reads that many filters, each choosing its layout by an id byte. Nothing in
 * the data marks the fields, so every read must keep its order and size or all that follows is
 * misread. Fields a kind lacks keep their defaults, and blur and passes are stored unclamped, as
 * drawing limits them.
 */
#include "swf_filter.h"

#include <string>

namespace swf {
namespace {

// Signed 16.16 fixed point: a raw 98304 gives 1.5.
double fixed16(SwfBitReader& in) { return in.s32() / 65536.0; }

// The flags byte that ends most filters: inner, knockout, composite source,
// then (bevels and gradients) on top, then the passes.
void readFlags(SwfBitReader& in, SwfFilter& f, bool hasOnTop) {
    f.inner = in.ub(1) != 0;
    f.knockout = in.ub(1) != 0;
    f.compositeSource = in.ub(1) != 0;
    if (hasOnTop) f.onTop = in.ub(1) != 0;
    // Flags and count share one byte: three flags leave five bits (up to 31 passes), four leave
    // four (up to 15).
    f.passes = static_cast<int>(in.ub(hasOnTop ? 4 : 5));
    in.align();
}

// The blur, then (shadows, bevels, gradients) the angle and distance, then
// the strength, as most filters give them.
void readSpread(SwfBitReader& in, SwfFilter& f, bool withOffset) {
    f.blurX = fixed16(in);
    f.blurY = fixed16(in);
    if (withOffset) {
        f.angle = fixed16(in);
        f.distance = fixed16(in);
    }
    f.strength = in.fixed8();
}

SwfFilter readFilter(SwfBitReader& in) {
    SwfFilter f;
    const int id = in.u8();
    switch (id) {
        case 0:  // drop shadow
            f.kind = SwfFilterKind::DropShadow;
            f.colors.push_back(readRgba(in));
            readSpread(in, f, true);
            readFlags(in, f, false);
            break;
        case 1:  // blur
            f.kind = SwfFilterKind::Blur;
            f.blurX = fixed16(in);
            f.blurY = fixed16(in);
            f.passes = static_cast<int>(in.ub(5));
            // The three unused low bits complete the byte.
            in.ub(3);
            in.align();
            break;
        case 2:  // glow
            f.kind = SwfFilterKind::Glow;
            f.colors.push_back(readRgba(in));
            readSpread(in, f, false);
            readFlags(in, f, false);
            break;
        case 3:  // bevel
            f.kind = SwfFilterKind::Bevel;
            f.colors.push_back(readRgba(in));  // shadow
            f.colors.push_back(readRgba(in));  // highlight
            readSpread(in, f, true);
            readFlags(in, f, true);
            break;
        case 4:    // gradient glow
        case 7: {  // gradient bevel
            f.kind = id == 4 ? SwfFilterKind::GradientGlow : SwfFilterKind::GradientBevel;
            const int n = in.u8();
            // All the colours come before all the ratios, hence two loops; a count of 0 leaves
            // both empty.
            for (int i = 0; i < n; ++i) f.colors.push_back(readRgba(in));
            for (int i = 0; i < n; ++i) f.ratios.push_back(in.u8());
            readSpread(in, f, true);
            readFlags(in, f, true);
            break;
        }
        case 5: {  // convolution
            f.kind = SwfFilterKind::Convolution;
            f.matrixX = in.u8();
            f.matrixY = in.u8();
            f.divisor = in.f32();
            f.bias = in.f32();
            // Row by row, as the drawing indexes it: a 3 x 3 kernel reads 9 floats, and a zero
            // side reads none.
            for (int i = 0; i < f.matrixX * f.matrixY; ++i) f.matrix.push_back(in.f32());
            f.defaultColor = readRgba(in);
            in.ub(6);
            f.clamp = in.ub(1) != 0;
            f.preserveAlpha = in.ub(1) != 0;
            in.align();
            break;
        }
        case 6:  // colour matrix
            f.kind = SwfFilterKind::ColorMatrix;
            for (float& v : f.colorMatrix) v = in.f32();
            break;
        // A filter carries no length, so an unknown one cannot be stepped over to reach the next.
        default: in.fail("unknown filter " + std::to_string(id));
    }
    return f;
}

}  // namespace

// File order is kept because the filters are applied one after another.
std::vector<SwfFilter> readFilterList(SwfBitReader& in) {
    const int count = in.u8();
    std::vector<SwfFilter> filters;
    for (int i = 0; i < count; ++i) filters.push_back(readFilter(in));
    return filters;
}

}  // namespace swf
