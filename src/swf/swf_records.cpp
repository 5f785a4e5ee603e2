/*
 * Reads the bit-packed rectangles, matrices and colour transforms of a movie and its byte-sized
 * colours, and does the arithmetic that nesting one character in another needs. The reader passed
 * in carries the position, so the order of the reads is the format itself. The bit-packed readers
 * align before and after, leaving the stream on a byte boundary for whatever follows.
 */
#include "swf_records.h"

#include <algorithm>

namespace swf {

SwfRect readRect(SwfBitReader& in) {
    in.align();
    // One width serves all four fields; the separate statements also fix their order, which
    // arguments of one call would not.
    const int n = static_cast<int>(in.ub(5));
    SwfRect r;
    r.xMin = in.sb(n);
    r.xMax = in.sb(n);
    r.yMin = in.sb(n);
    r.yMax = in.sb(n);
    in.align();
    return r;
}

SwfMatrix readMatrix(SwfBitReader& in) {
    in.align();
    SwfMatrix m;
    // Absent pairs keep the identity's values; the translation has no presence bit and is read
    // regardless.
    if (in.ub(1) != 0) {
        const int n = static_cast<int>(in.ub(5));
        m.a = in.fb(n);
        m.d = in.fb(n);
    }
    if (in.ub(1) != 0) {
        const int n = static_cast<int>(in.ub(5));
        m.b = in.fb(n);
        m.c = in.fb(n);
    }
    const int n = static_cast<int>(in.ub(5));
    m.tx = in.sb(n);
    m.ty = in.sb(n);
    in.align();
    return m;
}

SwfColor readRgb(SwfBitReader& in) {
    SwfColor c;
    c.r = in.u8();
    c.g = in.u8();
    c.b = in.u8();
    return c;
}

SwfColor readRgba(SwfBitReader& in) {
    SwfColor c = readRgb(in);
    c.a = in.u8();
    return c;
}

SwfColor readArgb(SwfBitReader& in) {
    SwfColor c;
    c.a = in.u8();
    c.r = in.u8();
    c.g = in.u8();
    c.b = in.u8();
    return c;
}

SwfColorTransform readColorTransform(SwfBitReader& in, bool withAlpha) {
    in.align();
    SwfColorTransform cx;
    // The add flag precedes the multiply flag, yet the multiply values precede the add values.
    const bool hasAdd = in.ub(1) != 0;
    const bool hasMult = in.ub(1) != 0;
    const int n = static_cast<int>(in.ub(4));
    if (hasMult) {
        cx.multR = in.sb(n);
        cx.multG = in.sb(n);
        cx.multB = in.sb(n);
        if (withAlpha) cx.multA = in.sb(n);
    }
    if (hasAdd) {
        cx.addR = in.sb(n);
        cx.addG = in.sb(n);
        cx.addB = in.sb(n);
        if (withAlpha) cx.addA = in.sb(n);
    }
    in.align();
    return cx;
}

SwfMatrix multiply(const SwfMatrix& o, const SwfMatrix& i) {
    SwfMatrix m;
    // Applies `i` first, then `o`: with o scaling by 2 and moving by 10, an i.tx of 5 gives 2 * 5
    // + 10 = 20.
    m.a = o.a * i.a + o.c * i.b;
    m.b = o.b * i.a + o.d * i.b;
    m.c = o.a * i.c + o.c * i.d;
    m.d = o.b * i.c + o.d * i.d;
    m.tx = o.a * i.tx + o.c * i.ty + o.tx;
    m.ty = o.b * i.tx + o.d * i.ty + o.ty;
    return m;
}

SwfColorTransform combine(const SwfColorTransform& o, const SwfColorTransform& i) {
    // outer(inner(c)) = (c*mi/256 + ai) * mo/256 + ao
    SwfColorTransform r;
    r.multR = i.multR * o.multR / 256;
    r.multG = i.multG * o.multG / 256;
    r.multB = i.multB * o.multB / 256;
    r.multA = i.multA * o.multA / 256;
    // The inner add is scaled by the outer multiplier: 100 under mult 128, add 10 gives 60.
    // Nothing is clamped until apply.
    r.addR = i.addR * o.multR / 256 + o.addR;
    r.addG = i.addG * o.multG / 256 + o.addG;
    r.addB = i.addB * o.multB / 256 + o.addB;
    r.addA = i.addA * o.multA / 256 + o.addA;
    return r;
}

bool isIdentity(const SwfColorTransform& cx) {
    return cx.multR == 256 && cx.multG == 256 && cx.multB == 256 && cx.multA == 256 &&
           cx.addR == 0 && cx.addG == 0 && cx.addB == 0 && cx.addA == 0;
}

SwfColor apply(const SwfColorTransform& cx, SwfColor c) {
    auto ch = [](int v, int mult, int add) {
        return static_cast<std::uint8_t>(std::clamp(v * mult / 256 + add, 0, 255));
    };
    return SwfColor{ch(c.r, cx.multR, cx.addR), ch(c.g, cx.multG, cx.addG),
                    ch(c.b, cx.multB, cx.addB), ch(c.a, cx.multA, cx.addA)};
}

}  // namespace swf
