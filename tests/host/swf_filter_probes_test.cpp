// What the flattened stage shows of each display filter, probed inside
// regions with values worked out by hand from the format's definitions: a
// square of 20 x 20 px (x and y 40..59) on a transparent 100 x 100 stage,
// filtered. A blur of B px averages a box B px wide centred on each pixel
// (pixel 39, centre 39.5, sees 37..42 of a blur of 5: 2 px of the square,
// 0.4); shadows, glows and bevels work on the square's alpha, moved by
// their distance along their angle (0: to the right, a quarter turn:
// down), times their strength; colour matrices work on straight colour in
// 0..255 units; a convolution reads its kernel's neighbours within the
// object's bounds, the nearest edge pixel or the default colour beyond.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "flatten_probes.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
using swftest::expectProbes;
using swftest::Probe;
using swftest::Px;
using swftest::rectShape;

constexpr double kQuarterTurn = 3.14159265358979 / 2;
constexpr int kGradientTolerance = 8;

const w::Color kRedColour = {255, 0, 0, 255};
const Px kClear = {0, 0, 0, 0};
const Px kRed = {255, 0, 0, 255};
const Px kBlack = {0, 0, 0, 255};
const Px kWhite = {255, 255, 255, 255};
const Px kGreen = {0, 255, 0, 255};
const Px kBlue = {0, 0, 255, 255};
const w::Color kGreenColour = {0, 255, 0, 255};
const w::Color kBlackColour = {0, 0, 0, 255};
const w::Color kWhiteColour = {255, 255, 255, 255};

// What holds the filters: the square's own placement, a sprite's placement
// (the square inside), or a button's up-state record.
enum class Holder { Shape, Sprite, Button };

struct Subject {
    w::Color colour = kRedColour;
    Holder holder = Holder::Shape;
    bool hasColorTransform = false;
    w::ColorTransform colorTransform;
};

Subject coloured(w::Color c) {
    Subject s;
    s.colour = c;
    return s;
}

Subject heldBy(Holder h) {
    Subject s;
    s.holder = h;
    return s;
}

swf::SwfImage filtered(const std::vector<w::Bytes>& filters, const Subject& s = {}) {
    w::TagList t;
    t.add(32, rectShape(1, s.colour, 40, 40, 20, 20));
    w::Place p;
    p.depth = 1;
    p.character = 1;
    p.hasColorTransform = s.hasColorTransform;
    p.colorTransform = s.colorTransform;
    switch (s.holder) {
        case Holder::Shape: p.filters = filters; break;
        case Holder::Sprite: {
            w::TagList inside;
            w::Place square;
            square.character = 1;
            inside.add(26, w::placeObject2or3(square));
            inside.showFrame();
            t.add(39, w::defineSprite(2, 1, inside));
            p.character = 2;
            p.filters = filters;
            break;
        }
        case Holder::Button: {
            w::ButtonRecord up;
            up.up = up.over = up.down = up.hit = true;
            up.character = 1;
            up.filters = filters;
            t.add(34, w::defineButton(2, 2, {up}));
            p.character = 2;
            break;
        }
    }
    t.add(w::placeTag(p), w::placeObject2or3(p));
    return swftest::flatten(t);
}

struct Case {
    const char* what;
    std::vector<w::Bytes> filters;
    std::vector<Probe> probes;
    Subject subject = {};
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectProbes(filtered(c.filters, c.subject), c.probes);
    }
}

w::Bytes shadow(w::Color c, double blur, double angle, double distance, double strength,
                bool inner = false, bool knockout = false, bool hide = false) {
    return w::dropShadowFilter(c, blur, blur, angle, distance, strength, inner, knockout, hide, 1);
}

TEST(SwfFilterProbes, DropShadows) {
    const std::vector<Case> cases = {
        // Moved 5 px right: 45..64, under the square.
        {"to the right",
         {shadow(kBlackColour, 0, 0, 5, 1)},
         {{50, 50, kRed}, {42, 50, kRed}, {62, 50, kBlack}, {66, 50, kClear}, {50, 62, kClear}}},
        {"downwards",
         {shadow(kBlackColour, 0, kQuarterTurn, 5, 1)},
         {{50, 50, kRed}, {50, 62, kBlack}, {62, 50, kClear}}},
        // 45 degrees, 10 px: about 7 px each way.
        {"diagonal",
         {shadow(kBlackColour, 0, kQuarterTurn / 2, 10, 1)},
         {{63, 63, kBlack}, {43, 63, kClear}, {63, 43, kClear}, {50, 50, kRed}}},
        // 4.5 px: 44.5..64.5, pixel 64 half covered.
        {"moved by a fraction of a pixel",
         {shadow(kBlackColour, 0, 0, 4.5, 1)},
         {{63, 50, kBlack}, {64, 50, {0, 0, 0, 128}}, {65, 50, kClear}}},
        // Half the strength of a colour at alpha 128: a quarter.
        {"half strength, translucent colour",
         {shadow({0, 0, 255, 128}, 0, 0, 5, 0.5)},
         {{62, 50, {0, 0, 64, 64}}, {50, 50, kRed}}},
        // Blurred by 5 after the move: pixel 65 sees 63..68, 2 px of
        // 45..64 (0.4), pixel 66 1 px; strength 2 doubles both.
        {"blurred, strength 2",
         {shadow(kBlackColour, 5, 0, 5, 2)},
         {{65, 50, {0, 0, 0, 204}}, {66, 50, {0, 0, 0, 102}}, {62, 50, kBlack}}},
        {"knocked out",
         {shadow(kBlackColour, 0, 0, 5, 1, false, true)},
         {{50, 50, kClear}, {42, 50, kClear}, {62, 50, kBlack}}},
        {"object hidden",
         {shadow(kBlackColour, 0, 0, 5, 1, false, false, true)},
         {{50, 50, kBlack}, {42, 50, kClear}, {62, 50, kBlack}}},
        // Inside: where the square moved right leaves it, 40..44.
        {"inner",
         {shadow(kBlackColour, 0, 0, 5, 1, true)},
         {{42, 50, kBlack}, {50, 50, kRed}, {57, 50, kRed}, {30, 50, kClear}, {62, 50, kClear}}},
        {"inner, knocked out",
         {shadow(kBlackColour, 0, 0, 5, 1, true, true)},
         {{42, 50, kBlack}, {50, 50, kClear}, {30, 50, kClear}}},
        {"inner, object hidden",
         {shadow(kBlackColour, 0, 0, 5, 1, true, false, true)},
         {{42, 50, kBlack}, {50, 50, kClear}}},
    };
    expectCases(cases);
}

w::Bytes glow(w::Color c, double blur, double strength, bool inner = false, bool knockout = false,
              int passes = 1) {
    return w::glowFilter(c, blur, blur, strength, inner, knockout, passes);
}

TEST(SwfFilterProbes, Glows) {
    const std::vector<Case> cases = {
        // Pixel 39 sees 0.4 of the square, 38 0.2, 37 none; the corner
        // pixel (38,38) 0.2 of it each way.
        {"outer",
         {glow(kGreenColour, 5, 1)},
         {{39, 50, {0, 102, 0, 102}},
          {38, 50, {0, 51, 0, 51}},
          {37, 50, kClear},
          {38, 38, {0, 10, 0, 10}},
          {50, 50, kRed}}},
        {"strength 2",
         {glow(kGreenColour, 5, 2)},
         {{39, 50, {0, 204, 0, 204}}, {38, 50, {0, 102, 0, 102}}}},
        {"strength 4: at most opaque", {glow(kGreenColour, 5, 4)}, {{39, 50, kGreen}}},
        {"translucent colour", {glow({0, 255, 0, 128}, 5, 1)}, {{39, 50, {0, 51, 0, 51}}}},
        // One pass of 3: pixel 39 a third, 38 nothing. A second pass
        // averages those: 38 (0 + 0 + 85) / 3, 39 (0 + 85 + 170) / 3.
        {"one pass of 3",
         {glow(kGreenColour, 3, 1, false, false, 1)},
         {{39, 50, {0, 85, 0, 85}}, {38, 50, kClear}}},
        {"two passes of 3",
         {glow(kGreenColour, 3, 1, false, false, 2)},
         {{39, 50, {0, 85, 0, 85}}, {38, 50, {0, 28, 0, 28}}, {37, 50, kClear}}},
        {"knocked out",
         {glow(kGreenColour, 5, 1, false, true)},
         {{39, 50, {0, 102, 0, 102}}, {40, 50, kClear}, {50, 50, kClear}}},
        // Inside, what lies outside the square: pixel 41 sees 1 px of it
        // (0.2), 40 2 px (0.4), over the red.
        {"inner",
         {glow(kGreenColour, 5, 1, true)},
         {{41, 50, {204, 51, 0, 255}},
          {40, 50, {153, 102, 0, 255}},
          {50, 50, kRed},
          {38, 50, kClear}}},
        {"inner, knocked out",
         {glow(kGreenColour, 5, 1, true, true)},
         {{40, 50, {0, 102, 0, 102}}, {50, 50, kClear}, {38, 50, kClear}}},
    };
    expectCases(cases);
}

w::Bytes bevel(double angle, double strength, bool inner, bool knockout, bool onTop) {
    return w::bevelFilter(kBlackColour, kWhiteColour, 0, 0, angle, 2, strength, inner, knockout,
                          onTop, 1);
}

TEST(SwfFilterProbes, Bevels) {
    // Unblurred, 2 px: the alpha seen 2 px towards the light (against the
    // angle) less that seen 2 px away: the highlight on the light's side,
    // 2 px wide on each side of the edge, the shadow opposite.
    const std::vector<Case> cases = {
        {"inner",
         {bevel(0, 1, true, false, false)},
         {{40, 50, kWhite},
          {41, 50, kWhite},
          {58, 50, kBlack},
          {59, 50, kBlack},
          {50, 50, kRed},
          {50, 40, kRed},
          {38, 50, kClear},
          {61, 50, kClear}}},
        {"outer",
         {bevel(0, 1, false, false, false)},
         {{38, 50, kWhite},
          {39, 50, kWhite},
          {60, 50, kBlack},
          {61, 50, kBlack},
          {40, 50, kRed},
          {50, 50, kRed},
          {36, 50, kClear}}},
        {"full, on top",
         {bevel(0, 1, false, false, true)},
         {{39, 50, kWhite}, {40, 50, kWhite}, {59, 50, kBlack}, {60, 50, kBlack}, {50, 50, kRed}}},
        {"inner, knocked out",
         {bevel(0, 1, true, true, false)},
         {{40, 50, kWhite}, {59, 50, kBlack}, {50, 50, kClear}}},
        {"inner, half strength",
         {bevel(0, 0.5, true, false, false)},
         {{40, 50, {255, 128, 128, 255}}, {59, 50, {128, 0, 0, 255}}}},
        {"inner, lit from above",
         {bevel(kQuarterTurn, 1, true, false, false)},
         {{50, 40, kWhite}, {50, 59, kBlack}, {40, 50, kRed}, {59, 50, kRed}}},
    };
    expectCases(cases);
}

TEST(SwfFilterProbes, GradientGlowsAndBevels) {
    const int g = kGradientTolerance;
    // A gradient bevel looks its value up in the gradient: highlight at
    // ratio 0, shadow at 255, nothing at 128.
    const std::vector<w::GradientStop> bevelStops = {
        {0, {0, 255, 0, 255}}, {128, {0, 0, 0, 0}}, {255, {0, 0, 255, 255}}};
    // A gradient glow looks up its alpha: 0.4 (ratio 102) is 102 / 128 of
    // the way to opaque blue, 0.2 (ratio 51) 51 / 128.
    const std::vector<w::GradientStop> glowStops = {
        {0, {0, 0, 255, 0}}, {128, {0, 0, 255, 255}}, {255, {0, 255, 0, 255}}};
    const std::vector<w::GradientStop> toGreen = {{0, {0, 255, 0, 0}}, {255, {0, 255, 0, 255}}};
    const std::vector<Case> cases = {
        {"inner gradient bevel",
         {w::gradientFilter(7, bevelStops, 0, 0, 0, 2, 1, true, false, false, 1)},
         {{40, 50, kGreen, g}, {59, 50, kBlue, g}, {50, 50, kRed, g}, {38, 50, kClear, g}}},
        {"outer gradient bevel",
         {w::gradientFilter(7, bevelStops, 0, 0, 0, 2, 1, false, false, false, 1)},
         {{39, 50, kGreen, g}, {60, 50, kBlue, g}, {50, 50, kRed, g}}},
        {"gradient glow",
         {w::gradientFilter(4, glowStops, 5, 5, 0, 0, 1, false, false, false, 1)},
         {{39, 50, {0, 0, 203, 203}, g},
          {38, 50, {0, 0, 102, 102}, g},
          {37, 50, kClear, g},
          {50, 50, kRed, g}}},
        {"gradient glow, moved 5 px right",
         {w::gradientFilter(4, toGreen, 0, 0, 0, 5, 1, false, false, false, 1)},
         {{62, 50, kGreen, g}, {50, 50, kRed, g}, {38, 50, kClear, g}}},
        {"inner gradient glow",
         {w::gradientFilter(4, toGreen, 5, 5, 0, 0, 1, true, false, false, 1)},
         {{41, 50, {204, 51, 0, 255}, g}, {50, 50, kRed, g}}},
        {"gradient glow, knocked out",
         {w::gradientFilter(4, toGreen, 5, 5, 0, 0, 1, false, true, false, 1)},
         {{39, 50, {0, 102, 0, 102}, g}, {50, 50, kClear, g}}},
    };
    expectCases(cases);
}

TEST(SwfFilterProbes, Blurs) {
    // Three passes of 3 at pixel 37: (0 + 0 + 28) / 3 of the second pass's
    // (0 + 0 + 85) / 3 at 38; at 38 (0 + 28 + 85) / 3.
    const std::vector<Case> cases = {
        {"5 px",
         {w::blurFilter(5, 5, 1)},
         {{39, 50, {102, 0, 0, 102}},
          {50, 39, {102, 0, 0, 102}},
          {37, 50, kClear},
          {50, 50, kRed}}},
        {"along x only",
         {w::blurFilter(5, 0, 1)},
         {{39, 50, {102, 0, 0, 102}}, {50, 39, kClear}, {50, 40, kRed}}},
        {"3 px, three passes",
         {w::blurFilter(3, 3, 3)},
         {{37, 50, {9, 0, 0, 9}}, {38, 50, {38, 0, 0, 38}}, {36, 50, kClear}, {50, 50, kRed}}},
    };
    expectCases(cases);
}

TEST(SwfFilterProbes, ColourMatrices) {
    const Subject mixed = coloured({200, 100, 50, 255});
    const Subject halfRed = coloured({255, 0, 0, 128});
    const std::vector<Case> cases = {
        {"red and blue swapped",
         {w::colorMatrixFilter({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0})},
         {{50, 50, kBlue}, {30, 50, kClear}}},
        {"clamped: red doubled, green less 150",
         {w::colorMatrixFilter({2, 0, 0, 0, 0, 0, 1, 0, 0, -150, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})},
         {{50, 50, {255, 0, 50, 255}}},
         mixed},
        // Straight red 255 at alpha 128, green + 100: 255, 100, 0 at 128.
        {"on straight colour",
         {w::colorMatrixFilter({1, 0, 0, 0, 0, 0, 1, 0, 0, 100, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0})},
         {{50, 50, {128, 50, 0, 128}}},
         halfRed},
        {"alpha from red",
         {w::colorMatrixFilter({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0})},
         {{50, 50, {157, 78, 39, 200}}},
         mixed},
        // Opaque within the object's bounds, which the square fills: the
        // glow after it is the square's.
        {"alpha raised, then a glow",
         {w::colorMatrixFilter({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 255}),
          glow(kGreenColour, 5, 1)},
         {{39, 50, {0, 102, 0, 102}}, {50, 50, kRed}}},
        {"alpha halved",
         {w::colorMatrixFilter({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0})},
         {{50, 50, {100, 50, 25, 128}}},
         mixed},
    };
    expectCases(cases);
}

TEST(SwfFilterProbes, Convolutions) {
    const w::Color blue = {0, 0, 255, 255};
    const std::vector<float> rightNeighbour = {0, 0, 1};
    const std::vector<Case> cases = {
        // Each pixel takes its right neighbour's colour; the last column
        // reads beyond the square: itself again when clamped, else the
        // default colour. Nothing is drawn beyond the square's bounds.
        {"clamped",
         {w::convolutionFilter(3, 1, 1, 0, rightNeighbour, blue, true, false)},
         {{59, 50, kRed}, {50, 50, kRed}, {40, 50, kRed}, {39, 50, kClear}, {60, 50, kClear}}},
        {"default colour",
         {w::convolutionFilter(3, 1, 1, 0, rightNeighbour, blue, false, false)},
         {{59, 50, kBlue}, {58, 50, kRed}, {40, 50, kRed}, {60, 50, kClear}}},
        {"divisor",
         {w::convolutionFilter(1, 1, 4, 0, {3}, {}, true, true)},
         {{50, 50, {191, 0, 0, 255}}}},
        {"bias in 0..255",
         {w::convolutionFilter(1, 1, 1, 100, {1}, {}, true, true)},
         {{50, 50, {255, 100, 100, 255}}}},
        {"alpha preserved",
         {w::convolutionFilter(1, 1, 1, 0, {0}, {}, true, true)},
         {{50, 50, kBlack}}},
        {"alpha convolved too",
         {w::convolutionFilter(1, 1, 1, 0, {0}, {}, true, false)},
         {{50, 50, kClear}}},
    };
    expectCases(cases);
}

TEST(SwfFilterProbes, AConvolutionSeesTheObjectBeyondTheStage) {
    // A square reaching 20 px beyond the stage's right edge, each pixel
    // taking its right neighbour: the stage's last column takes the square
    // beyond it, not the default colour of the object's far edge.
    w::TagList t;
    t.add(32, rectShape(1, kRedColour, 60, 40, 60, 20));
    w::Place p;
    p.character = 1;
    p.filters = {w::convolutionFilter(3, 1, 1, 0, {0, 0, 1}, {0, 0, 255, 255}, false, false)};
    t.add(w::placeTag(p), w::placeObject2or3(p));
    expectProbes(swftest::flatten(t), {{99, 50, kRed}, {60, 50, kRed}, {59, 50, kClear}});
}

TEST(SwfFilterProbes, InnerEffectsOfABarReachingFarBeyondTheStage) {
    // A bar 40,000 px long (rows 40..59) with an inner glow and an inner
    // shadow: inside it along its top and bottom edges only, none where it
    // crosses the stage's left and right edges, as it goes on beyond them.
    struct Case {
        const char* what;
        w::Bytes filter;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {"inner glow",
         glow(kGreenColour, 5, 1, true),
         {{1, 50, kRed}, {98, 50, kRed}, {50, 41, {204, 51, 0, 255}}, {50, 58, {204, 51, 0, 255}}}},
        {"inner shadow, moved down",
         shadow(kBlackColour, 0, kQuarterTurn, 5, 1, true),
         {{1, 50, kRed}, {98, 50, kRed}, {50, 42, kBlack}, {50, 57, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, kRedColour, -200, 40, 400, 20));
        w::Place p;
        p.character = 1;
        p.matrix = w::Matrix::scale(100, 1);  // an edge is at most 3,276 px long
        p.filters = {c.filter};
        t.add(w::placeTag(p), w::placeObject2or3(p));
        expectProbes(swftest::flatten(t), c.probes);
    }
}

TEST(SwfFilterProbes, StackedInOrderOnAnyHolderAfterTheColourTransform) {
    const w::Bytes swapGreenBlue =
        w::colorMatrixFilter({1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0});
    const w::Bytes swapRedBlue =
        w::colorMatrixFilter({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    Subject blueByTransform;  // red made blue by the placement's colour transform
    blueByTransform.hasColorTransform = true;
    blueByTransform.colorTransform.multR = 0;
    blueByTransform.colorTransform.addB = 255;
    Subject halfAlpha;
    halfAlpha.hasColorTransform = true;
    halfAlpha.colorTransform.multA = 128;
    const std::vector<Probe> glowing = {{39, 50, {0, 102, 0, 102}}, {50, 50, kRed}};
    const std::vector<Case> cases = {
        {"a glow, then a colour matrix",
         {glow(kGreenColour, 5, 1), swapGreenBlue},
         {{39, 50, {0, 0, 102, 102}}, {50, 50, kRed}}},
        {"a colour matrix, then a glow", {swapGreenBlue, glow(kGreenColour, 5, 1)}, glowing},
        {"on a sprite", {glow(kGreenColour, 5, 1)}, glowing, heldBy(Holder::Sprite)},
        {"on a button", {glow(kGreenColour, 5, 1)}, glowing, heldBy(Holder::Button)},
        // Transformed to blue first, then swapped back to red.
        {"after the colour transform", {swapRedBlue}, {{50, 50, kRed}}, blueByTransform},
        // The square at alpha 128 casts a shadow at 128 and lies over it.
        {"after the colour transform's alpha",
         {shadow(kBlackColour, 0, 0, 5, 1)},
         {{50, 50, {128, 0, 0, 191}}, {42, 50, {128, 0, 0, 128}}, {62, 50, {0, 0, 0, 128}}},
         halfAlpha},
    };
    expectCases(cases);
}

}  // namespace
