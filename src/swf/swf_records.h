// The small records every movie structure is made of: rectangles, matrices,
// colours and colour transforms, in the movie's own units (twips, 1/20 of a
// pixel, for lengths).
#pragma once

#include <cstdint>

#include "swf_bit_reader.h"

namespace swf {

constexpr double kTwipsPerPixel = 20.0;

struct SwfRect {
    std::int32_t xMin = 0;
    std::int32_t xMax = 0;
    std::int32_t yMin = 0;
    std::int32_t yMax = 0;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty (tx, ty in twips).
struct SwfMatrix {
    double a = 1, b = 0, c = 0, d = 1;
    double tx = 0, ty = 0;
};

struct SwfColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Each channel becomes channel * mult / 256 + add, clamped to 0..255.
struct SwfColorTransform {
    std::int32_t multR = 256, multG = 256, multB = 256, multA = 256;
    std::int32_t addR = 0, addG = 0, addB = 0, addA = 0;
};

SwfRect readRect(SwfBitReader& in);
SwfMatrix readMatrix(SwfBitReader& in);
SwfColor readRgb(SwfBitReader& in);
SwfColor readRgba(SwfBitReader& in);
// ARGB byte order (the background of PlaceObject3, colour-mapped bitmaps
// use RGB/RGBA).
SwfColor readArgb(SwfBitReader& in);
SwfColorTransform readColorTransform(SwfBitReader& in, bool withAlpha);

SwfMatrix multiply(const SwfMatrix& outer, const SwfMatrix& inner);
SwfColorTransform combine(const SwfColorTransform& outer, const SwfColorTransform& inner);
bool isIdentity(const SwfColorTransform& cx);
SwfColor apply(const SwfColorTransform& cx, SwfColor c);

}  // namespace swf
