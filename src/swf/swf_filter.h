// Display filters of PlaceObject3 and DefineButton2 records (drop shadow,
// blur, glow, bevel, gradient glow and bevel, convolution, colour matrix),
// as the file gives them. Lengths are pixels, angles radians.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "swf_bit_reader.h"
#include "swf_records.h"

namespace swf {

enum class SwfFilterKind {
    DropShadow = 0,
    Blur = 1,
    Glow = 2,
    Bevel = 3,
    GradientGlow = 4,
    Convolution = 5,
    ColorMatrix = 6,
    GradientBevel = 7,
};

struct SwfFilter {
    SwfFilterKind kind = SwfFilterKind::Blur;
    // Drop shadow and glow: colors[0]; bevel: shadow, then highlight;
    // gradient glow and bevel: the gradient, with its ratios.
    std::vector<SwfColor> colors;
    std::vector<std::uint8_t> ratios;
    double blurX = 0, blurY = 0;
    double angle = 0, distance = 0;
    double strength = 1;
    bool inner = false, knockout = false;
    bool compositeSource = true;  // false: the object itself is hidden
    bool onTop = false;
    int passes = 1;
    // Convolution.
    int matrixX = 0, matrixY = 0;
    float divisor = 1, bias = 0;
    std::vector<float> matrix;
    SwfColor defaultColor;
    bool clamp = true, preserveAlpha = false;
    // Colour matrix: 4 rows of R, G, B, A weights and an offset (0..255).
    std::array<float, 20> colorMatrix{};
};

// Reads a filter list (count, then each filter).
std::vector<SwfFilter> readFilterList(SwfBitReader& in);

}  // namespace swf
