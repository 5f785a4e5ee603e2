// The flattened first frame probed against the drawing rules of the movie
// format, one table per feature. Each expected pixel is worked out from the
// rule itself (fill sides and fill rules, stroke geometry, the blend
// formulas on premultiplied colour, colour transform arithmetic, morph
// interpolation, scaling grids, text records, bitmap formats), at points
// well inside regions, never on anti-aliased edges.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flatten_probes.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
using swftest::expectProbes;
using swftest::flatten;
using swftest::place;
using swftest::Probe;
using swftest::px;
using swftest::Px;
using swftest::rectShape;

const Px kClear = {0, 0, 0, 0};
const Px kWhite = {255, 255, 255, 255};
const Px kBlack = {0, 0, 0, 255};
const Px kRed = {255, 0, 0, 255};
const Px kGreen = {0, 255, 0, 255};
const Px kBlue = {0, 0, 255, 255};

constexpr double kPi = 3.14159265358979323846;

// The tag code of DefineShape, DefineShape2, 3 and 4.
std::uint16_t shapeTag(int version) {
    return version == 1 ? 2 : version == 2 ? 22 : version == 3 ? 32 : 83;
}

void placeObject(w::TagList& t, const w::Place& p) { t.add(w::placeTag(p), w::placeObject2or3(p)); }

// A circle of eight quadratic curves, clockwise on the stage (centre and
// radius in pixels).
void circle(w::ShapeBuilder& s, double cx, double cy, double r) {
    const double k = r / std::cos(kPi / 8);
    auto at = [](double v) { return static_cast<std::int32_t>(std::lround(v * 20)); };
    s.moveTo(at(cx + r), at(cy));
    for (int i = 1; i <= 8; ++i) {
        const double a = i * kPi / 4, mid = a - kPi / 8;
        s.curveTo(at(cx + k * std::cos(mid)), at(cy + k * std::sin(mid)), at(cx + r * std::cos(a)),
                  at(cy + r * std::sin(a)));
    }
}

// ---------------------------------------------------------------------------
// Fill rules: even-odd in DefineShape 1 to 3 and in DefineShape4 unless its
// winding flag asks for non-zero.

TEST(FlattenProbes, FillRules) {
    enum Figure { Pentagram, NestedSquares, NestedSquaresOpposite, OverlappingCircles };
    struct Case {
        const char* what;
        Figure figure;
        std::vector<Probe> evenOdd, nonZero;  // the same points under either rule
    };
    const std::vector<Case> cases = {
        // One outline through the five points of a star: its centre is
        // wound twice.
        {"pentagram",
         Pentagram,
         {{50, 50, kClear}, {50, 17, kRed}, {22, 42, kRed}},
         {{50, 50, kRed}, {50, 17, kRed}, {22, 42, kRed}}},
        {"nested squares wound alike",
         NestedSquares,
         {{50, 50, kClear}, {20, 50, kRed}, {5, 5, kClear}},
         {{50, 50, kRed}, {20, 50, kRed}, {5, 5, kClear}}},
        // Wound against each other the inner square is a hole either way.
        {"nested squares wound against each other",
         NestedSquaresOpposite,
         {{50, 50, kClear}, {20, 50, kRed}},
         {{50, 50, kClear}, {20, 50, kRed}}},
        // Circles at x 38 and 62, radius 25: the lens between them.
        {"overlapping circles",
         OverlappingCircles,
         {{50, 50, kClear}, {20, 50, kRed}, {80, 50, kRed}},
         {{50, 50, kRed}, {20, 50, kRed}, {80, 50, kRed}}},
    };
    struct Version {
        int version;
        bool windingFlag;
        bool nonZero;
    };
    const Version versions[] = {{1, false, false},
                                {2, false, false},
                                {3, false, false},
                                {4, false, false},
                                {4, true, true}};
    for (const Case& c : cases) {
        for (const Version& v : versions) {
            SCOPED_TRACE(std::string(c.what) + ", DefineShape" + std::to_string(v.version) +
                         (v.windingFlag ? " with the winding flag" : ""));
            w::ShapeBuilder s(v.version);
            s.setNonZeroWinding(v.windingFlag);
            s.setFill1(s.solidFill({255, 0, 0, 255}));
            switch (c.figure) {
                case Pentagram:
                    for (int k = 0; k <= 5; ++k) {
                        const double a = (-90 + 144 * k) * kPi / 180;
                        const auto x =
                            static_cast<std::int32_t>(std::lround(px(50) + px(40) * std::cos(a)));
                        const auto y =
                            static_cast<std::int32_t>(std::lround(px(50) + px(40) * std::sin(a)));
                        if (k == 0) {
                            s.moveTo(x, y);
                        } else {
                            s.lineTo(x, y);
                        }
                    }
                    break;
                case NestedSquares:
                    s.rectangle(px(10), px(10), px(80), px(80));
                    s.rectangle(px(30), px(30), px(40), px(40));
                    break;
                case NestedSquaresOpposite:
                    s.rectangle(px(10), px(10), px(80), px(80));
                    s.moveTo(px(30), px(30));
                    s.lineTo(px(30), px(70));
                    s.lineTo(px(70), px(70));
                    s.lineTo(px(70), px(30));
                    s.lineTo(px(30), px(30));
                    break;
                case OverlappingCircles:
                    circle(s, 38, 50, 25);
                    circle(s, 62, 50, 25);
                    break;
            }
            w::TagList t;
            t.add(shapeTag(v.version), s.defineShape(1, {0, px(100), 0, px(100)}));
            place(t, 1, 1);
            expectProbes(flatten(t), v.nonZero ? c.nonZero : c.evenOdd);
        }
    }
}

TEST(FlattenProbes, FillStyle0IsLeftOfAnEdgeAndFillStyle1Right) {
    // A square 10..90 split by one curved edge from (50,10) down to (50,90)
    // bulging right to x 65: walking it down the stage, fill style 1 lies
    // on the walker's right (the stage's left) and fill style 0 on the
    // left. The outer edges go round clockwise with the halves' colours as
    // fill style 1. The bulge belongs to the left half.
    for (const int version : {1, 3, 4}) {
        for (const bool winding : {false, true}) {
            if (winding && version != 4) continue;
            SCOPED_TRACE("DefineShape" + std::to_string(version) + (winding ? " non-zero" : ""));
            w::ShapeBuilder s(version);
            s.setNonZeroWinding(winding);
            const int left = s.solidFill({255, 0, 0, 255});
            const int right = s.solidFill({0, 0, 255, 255});
            s.moveTo(px(50), px(10));
            s.setFill0(right);
            s.setFill1(left);
            s.curveTo(px(80), px(50), px(50), px(90));
            s.setFill0(0);
            s.lineTo(px(10), px(90));
            s.lineTo(px(10), px(10));
            s.lineTo(px(50), px(10));
            s.setFill1(right);
            s.lineTo(px(90), px(10));
            s.lineTo(px(90), px(90));
            s.lineTo(px(50), px(90));
            w::TagList t;
            t.add(shapeTag(version), s.defineShape(1, {0, px(100), 0, px(100)}));
            place(t, 1, 1);
            expectProbes(flatten(t), {{30, 50, kRed},
                                      {60, 50, kRed},
                                      {75, 50, kBlue},
                                      {70, 15, kBlue},
                                      {5, 50, kClear}});
        }
    }
}

// ---------------------------------------------------------------------------
// Strokes

// A vertical line at shape x 122 twips and a horizontal one at y 101 with
// the line style: under a placement scaled 5 x 10, stage x 30.5 and y 50.5,
// where a line one pixel wide covers the pixels (30, y) and (x, 50) whole.
void hairlineCross(w::ShapeBuilder& s, int line) {
    s.setLine(line);
    s.moveTo(122, 10);
    s.lineTo(122, 180);
    s.moveTo(4, 101);
    s.lineTo(360, 101);
}

const std::vector<Probe> hairlineProbes = {{30, 80, kBlack}, {28, 80, kClear}, {32, 80, kClear},
                                           {60, 50, kBlack}, {60, 48, kClear}, {60, 52, kClear}};

TEST(FlattenProbes, Strokes) {
    struct Case {
        const char* what;
        int version;
        std::function<void(w::ShapeBuilder&)> draw;
        w::Matrix placed;
        std::vector<Probe> probes;
    };
    const Px black = kBlack;
    const std::vector<Case> cases = {
        // A square outline 20 px wide round (30,30)-(70,70) begun at its
        // top-left corner. Round joins reach 10 px from a corner, bevels
        // cut at x + y = 50, miters reach the corner (20,20).
        {"round join at a closed outline's start",
         4,
         [](w::ShapeBuilder& s) {
             s.setLine(s.lineStyle2(px(20), {0, 0, 0, 255}, 1, 0, 1));
             s.rectangle(px(30), px(30), px(40), px(40));
         },
         {},
         {{24, 24, black}, {21, 21, kClear}, {75, 75, black}, {78, 78, kClear}}},
        {"bevel join at a closed outline's start",
         4,
         [](w::ShapeBuilder& s) {
             s.setLine(s.lineStyle2(px(20), {0, 0, 0, 255}, 1, 1, 1));
             s.rectangle(px(30), px(30), px(40), px(40));
         },
         {},
         {{24, 24, kClear}, {26, 26, black}, {75, 75, kClear}}},
        {"miter join at a closed outline's start",
         4,
         [](w::ShapeBuilder& s) {
             s.setLine(s.lineStyle2(px(20), {0, 0, 0, 255}, 1, 2, 1, 3));
             s.rectangle(px(30), px(30), px(40), px(40));
         },
         {},
         {{21, 21, black}, {78, 78, black}}},
        // The same outline, filled, with a style change half-way (the fill
        // chosen again, no move): still one closed run, mitred where it
        // began.
        {"a closed outline through a style change",
         4,
         [](w::ShapeBuilder& s) {
             s.solidFill({0, 255, 0, 255});
             s.setLine(s.lineStyle2(px(20), {0, 0, 0, 255}, 1, 2, 1, 3));
             s.setFill1(1);
             s.moveTo(px(30), px(30));
             s.lineTo(px(70), px(30));
             s.lineTo(px(70), px(70));
             s.setFill1(1);
             s.lineTo(px(30), px(70));
             s.lineTo(px(30), px(30));
         },
         {},
         {{21, 21, black}, {78, 78, black}, {50, 50, kGreen}}},
        // A curve leaving (30,50) eastwards, 20 px wide: a square start cap
        // reaches x 20 with square corners, a round one does not reach the
        // corner (21,41); no end cap where it ends going north at (70,10).
        {"square start cap on a curve",
         4,
         [](w::ShapeBuilder& s) {
             s.setLine(s.lineStyle2(px(20), {0, 0, 0, 255}, 2, 0, 1));
             s.moveTo(px(30), px(50));
             s.curveTo(px(70), px(50), px(70), px(10));
         },
         {},
         {{22, 50, black}, {21, 41, black}, {21, 58, black}, {70, 6, kClear}}},
        {"round start cap on a curve, square end cap",
         4,
         [](w::ShapeBuilder& s) {
             s.setLine(s.lineStyle2(px(20), {0, 0, 0, 255}, 0, 0, 2));
             s.moveTo(px(30), px(50));
             s.curveTo(px(70), px(50), px(70), px(10));
         },
         {},
         {{22, 50, black}, {21, 41, kClear}, {70, 6, black}, {61, 1, black}}},
        // Three style groups: a red square, a blue line across it, a green
        // square over the line's middle.
        {"three style groups, each above the one before",
         3,
         [](w::ShapeBuilder& s) {
             s.setFill1(s.solidFill({255, 0, 0, 255}));
             s.rectangle(px(20), px(20), px(60), px(60));
             s.newStyles();
             s.setLine(s.lineStyle(px(10), {0, 0, 255, 255}));
             s.moveTo(px(10), px(50));
             s.lineTo(px(90), px(50));
             s.newStyles();
             s.setFill1(s.solidFill({0, 255, 0, 255}));
             s.rectangle(px(40), px(40), px(20), px(20));
         },
         {},
         {{30, 30, kRed}, {30, 50, kBlue}, {15, 50, kBlue}, {50, 50, kGreen}}},
        // A linear gradient red (x 10) to blue (x 90) as a 10 px line's fill,
        // the shape placed at twice its size from (-50,-50): the gradient is
        // in the shape's space and scales with it.
        {"gradient line under a scaled placement",
         4,
         [](w::ShapeBuilder& s) {
             const double k = px(40) / 32768.0;
             const int g = s.gradientFill(0x10, {k, 0, 0, k, px(50), px(50)},
                                          {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}});
             s.setLine(s.lineStyle2(px(5), {0, 0, 0, 255}, 1, 0, 1, 3, false, g));
             s.moveTo(px(30), px(50));
             s.lineTo(px(70), px(50));
         },
         w::Matrix::scale(2, 2, px(-50), px(-50)),
         {{50, 50, {128, 0, 127, 255}, 8}, {20, 52, {222, 0, 33, 255}, 8}, {50, 57, kClear}}},
        // Hairlines: width 0, and 1 twip, are one pixel wide however the
        // shape is scaled.
        {"hairline of width 0 scaled 5 x 10", 4,
         [](w::ShapeBuilder& s) {
             hairlineCross(s, s.lineStyle2(0, {0, 0, 0, 255}, 1, 0, 1));
         },
         w::Matrix::scale(5, 10), hairlineProbes},
        {"hairline of 1 twip in DefineShape3 scaled 5 x 10", 3,
         [](w::ShapeBuilder& s) {
             hairlineCross(s, s.lineStyle(1, {0, 0, 0, 255}));
         },
         w::Matrix::scale(5, 10), hairlineProbes},
        // Pixel hinting: a 1 px line at y 50.3 (rows 49.8..50.8 unhinted)
        // moves to the middle of row 50; a 2 px one at y 30.3 to 29..31; a
        // vertical 1.4 px line at x 70.2 becomes 1 px at 70.5.
        {"pixel hinted",
         4,
         [](w::ShapeBuilder& s) {
             s.setLine(
                 s.lineStyle2(px(1), {0, 0, 0, 255}, 1, 0, 1, 3, false, -1, false, false, true));
             s.moveTo(px(10), 1006);
             s.lineTo(px(60), 1006);
             s.setLine(
                 s.lineStyle2(px(2), {0, 0, 0, 255}, 1, 0, 1, 3, false, -1, false, false, true));
             s.moveTo(px(10), 606);
             s.lineTo(px(60), 606);
             s.setLine(s.lineStyle2(28, {0, 0, 0, 255}, 1, 0, 1, 3, false, -1, false, false, true));
             s.moveTo(1404, px(10));
             s.lineTo(1404, px(90));
         },
         {},
         {{30, 50, kBlack},
          {30, 49, kClear},
          {30, 51, kClear},
          {30, 29, kBlack},
          {30, 30, kBlack},
          {30, 31, kClear},
          {30, 28, kClear},
          {70, 40, kBlack},
          {69, 40, kClear},
          {71, 40, kClear}}},
        // A 2 px square outline placed 5 x across and 5 x down with neither
        // scale followed: 2 px thick everywhere (1 px either side).
        {"no-scale line under a scaled placement",
         4,
         [](w::ShapeBuilder& s) {
             s.setLine(s.lineStyle2(px(2), {0, 0, 0, 255}, 1, 2, 1, 3, false, -1, true, true));
             s.rectangle(px(4), px(4), px(12), px(12));
         },
         w::Matrix::scale(5, 5),
         {{20, 50, black},
          {22, 50, kClear},
          {50, 20, black},
          {50, 22, kClear},
          {80, 50, black},
          {77, 50, kClear}}},
        // A half-transparent 10 px black outline of a red square: over the
        // fill inside the edge, over nothing outside it.
        {"half-transparent line over its own fill",
         3,
         [](w::ShapeBuilder& s) {
             s.setFill1(s.solidFill({255, 0, 0, 255}));
             s.setLine(s.lineStyle(px(10), {0, 0, 0, 128}));
             s.rectangle(px(20), px(20), px(60), px(60));
         },
         {},
         {{50, 22, {127, 0, 0, 255}}, {50, 17, {0, 0, 0, 128}}, {50, 50, kRed}}},
        // DefineShape and DefineShape2 lines have no alpha: opaque.
        {"DefineShape line colour",
         1,
         [](w::ShapeBuilder& s) {
             s.setLine(s.lineStyle(px(10), {0, 0, 255, 0}));
             s.moveTo(px(20), px(50));
             s.lineTo(px(80), px(50));
         },
         {},
         {{50, 50, kBlue}, {50, 47, kBlue}, {50, 57, kClear}}},
        // A LineStyle2 whose fill is a solid fill style draws in its colour.
        {"line filled with a solid fill style",
         4,
         [](w::ShapeBuilder& s) {
             const int blue = s.solidFill({0, 0, 255, 255});
             s.setLine(s.lineStyle2(px(10), {0, 0, 0, 255}, 1, 0, 1, 3, false, blue));
             s.moveTo(px(20), px(50));
             s.lineTo(px(80), px(50));
         },
         {},
         {{50, 50, kBlue}, {50, 47, kBlue}, {50, 57, kClear}}},
        // A 4 px line from (10,5) to (40,5) placed turned a quarter and
        // scaled 2: x 50 from y 20 to 80, 8 px wide.
        {"line under a turned and scaled placement",
         3,
         [](w::ShapeBuilder& s) {
             s.setLine(s.lineStyle(px(4), {0, 0, 0, 255}));
             s.moveTo(px(10), px(5));
             s.lineTo(px(40), px(5));
         },
         w::Matrix{0, 2, -2, 0, px(60), 0},
         {{47, 50, black}, {53, 50, black}, {44, 50, kClear}, {56, 50, kClear}, {50, 85, kClear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder s(c.version);
        c.draw(s);
        w::TagList t;
        t.add(shapeTag(c.version), s.defineShape(1, {0, px(100), 0, px(100)}));
        place(t, 1, 1, c.placed);
        expectProbes(flatten(t), c.probes);
    }
}

// ---------------------------------------------------------------------------
// Blend modes: the object blended with the backdrop (200,100,50) as the
// format's formulas say, on premultiplied colour: for the separable modes
// result = backdrop * (1 - a) + a * B(object, backdrop), add and subtract
// on the object's premultiplied colour with a ceiling of 255 and a floor of
// 0, invert turning the backdrop over where the object covers, weighted by
// its alpha.

struct BlendWant {
    int mode;
    const char* name;
    Px opaque, half;  // the object (100,200,150) opaque, and at alpha 128/255
};

const BlendWant kBlends[] = {
    {1, "normal", {100, 200, 150, 255}, {150, 150, 100, 255}},
    {2, "layer", {100, 200, 150, 255}, {150, 150, 100, 255}},
    {3, "multiply", {78, 78, 29, 255}, {139, 89, 40, 255}},
    {4, "screen", {222, 222, 171, 255}, {211, 161, 111, 255}},
    {5, "lighten", {200, 200, 150, 255}, {200, 150, 100, 255}},
    {6, "darken", {100, 100, 50, 255}, {150, 100, 50, 255}},
    {7, "difference", {100, 100, 100, 255}, {150, 100, 75, 255}},
    {8, "add", {255, 255, 200, 255}, {250, 200, 125, 255}},
    {9, "subtract", {100, 0, 0, 255}, {150, 0, 0, 255}},
    {10, "invert", {55, 155, 205, 255}, {127, 128, 128, 255}},
    {13, "overlay", {188, 157, 59, 255}, {194, 129, 54, 255}},
    {14, "hard light", {157, 188, 86, 255}, {178, 144, 68, 255}},
};

TEST(FlattenProbes, BlendModes) {
    // Where the object is: a square 20..80 over a backdrop covering the
    // stage. How it is half transparent, and what carries the mode.
    enum Object {
        Shape,               // the square's fill alpha
        ShapeFaded,          // the square's placement's colour transform
        Sprite,              // a sprite of the square, its placement faded
        InsideLayer,         // backdrop and square inside a sprite with "layer"
        InsideNormalSprite,  // the square's placement inside a plain sprite
        MaskedOverBackdrop,  // the square masked, the backdrop below the mask
        MaskedInLayer,       // the same inside a sprite with "layer"
        ButtonRecordMode,    // the mode on a button's up-state record
    };
    const Object objects[] = {Shape,         ShapeFaded,         Sprite,
                              InsideLayer,   InsideNormalSprite, MaskedOverBackdrop,
                              MaskedInLayer, ButtonRecordMode};
    const char* objectNames[] = {
        "shape",  "faded shape",       "faded sprite", "inside a layer", "inside a plain sprite",
        "masked", "masked in a layer", "button record"};
    for (const Object o : objects) {
        for (const BlendWant& b : kBlends) {
            for (const bool half : {false, true}) {
                if (o == ButtonRecordMode && half) continue;
                SCOPED_TRACE(std::string(objectNames[o]) + ", " + b.name +
                             (half ? ", half transparent" : ""));
                w::TagList t;
                t.add(9, w::setBackground({255, 255, 255, 255}));
                t.add(32, rectShape(1, {200, 100, 50, 255}, 0, 0, 100, 100));
                const std::uint8_t alpha = half ? 128 : 255;
                t.add(32, rectShape(2, {100, 200, 150, o == Shape ? alpha : std::uint8_t{255}}, 20,
                                    20, 60, 60));
                t.add(32, rectShape(3, {0, 0, 0, 255}, 10, 10, 80, 80));  // a mask
                w::Place object;
                object.character = 2;
                object.depth = 2;
                object.blendMode = b.mode;
                if (half && o != Shape) {
                    object.hasColorTransform = true;
                    object.colorTransform.multA = 128;
                }
                switch (o) {
                    case Shape:
                    case ShapeFaded:
                        place(t, 1, 1);
                        placeObject(t, object);
                        break;
                    case Sprite: {
                        w::TagList inner;
                        place(inner, 2, 1);
                        inner.showFrame();
                        t.add(39, w::defineSprite(10, 1, inner));
                        place(t, 1, 1);
                        object.character = 10;
                        placeObject(t, object);
                        break;
                    }
                    case InsideLayer:
                    case InsideNormalSprite: {
                        w::TagList inner;
                        if (o == InsideLayer) place(inner, 1, 1);
                        placeObject(inner, object);
                        inner.showFrame();
                        t.add(39, w::defineSprite(10, 1, inner));
                        if (o == InsideNormalSprite) place(t, 1, 1);
                        w::Place sprite;
                        sprite.character = 10;
                        sprite.depth = 2;
                        sprite.blendMode = o == InsideLayer ? 2 : -1;
                        placeObject(t, sprite);
                        break;
                    }
                    case MaskedOverBackdrop:
                    case MaskedInLayer: {
                        w::TagList inner;
                        w::TagList& list = o == MaskedInLayer ? inner : t;
                        place(list, 1, 1);
                        place(list, 3, 2, {}, "", 3);
                        object.depth = 3;
                        placeObject(list, object);
                        if (o == MaskedInLayer) {
                            inner.showFrame();
                            t.add(39, w::defineSprite(10, 1, inner));
                            w::Place sprite;
                            sprite.character = 10;
                            sprite.depth = 1;
                            sprite.blendMode = 2;
                            placeObject(t, sprite);
                        }
                        break;
                    }
                    case ButtonRecordMode: {
                        w::ButtonRecord r;
                        r.up = true;
                        r.character = 2;
                        r.blendMode = b.mode;
                        w::ButtonRecord hit = r;
                        hit.up = false;
                        hit.hit = true;
                        hit.blendMode = -1;
                        t.add(34, w::defineButton(10, 2, {r, hit}));
                        place(t, 1, 1);
                        place(t, 10, 2);
                        break;
                    }
                }
                expectProbes(flatten(t), {{50, 50, half ? b.half : b.opaque},
                                          {5, 5, {200, 100, 50, 255}},
                                          {85, 50, {200, 100, 50, 255}}});
            }
        }
    }
}

TEST(FlattenProbes, AlphaAndEraseActOnTheEnclosingLayer) {
    // A red square 20..80 and over it, with the mode, a square 40..60 whose
    // alpha is 255 or 128; white background. Inside a sprite with "layer",
    // alpha keeps the layer where the object is (by its alpha) and erase
    // takes it away there; at the top level the enclosing layer is the
    // stage: what it loses there shows the background colour.
    struct Case {
        const char* what;
        int mode;  // 11 alpha, 12 erase
        bool inLayer;
        std::uint8_t alpha;
        Px inside, redOnly;  // at (50,50) and (30,30)
    };
    const Px half = {255, 127, 127, 255};  // red at 128/255 over white
    const std::vector<Case> cases = {
        {"alpha in a layer", 11, true, 255, kRed, kWhite},
        {"alpha in a layer, half", 11, true, 128, half, kWhite},
        {"erase in a layer", 12, true, 255, kWhite, kRed},
        {"erase in a layer, half", 12, true, 128, {255, 128, 128, 255}, kRed},
        {"alpha on the stage", 11, false, 255, kRed, kWhite},
        {"alpha on the stage, half", 11, false, 128, half, kWhite},
        {"erase on the stage", 12, false, 255, kWhite, kRed},
        {"erase on the stage, half", 12, false, 128, {255, 128, 128, 255}, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(9, w::setBackground({255, 255, 255, 255}));
        t.add(32, rectShape(1, {255, 0, 0, 255}, 20, 20, 60, 60));
        t.add(32, rectShape(2, {0, 0, 255, c.alpha}, 40, 40, 20, 20));
        w::TagList* list = &t;
        w::TagList inner;
        if (c.inLayer) list = &inner;
        place(*list, 1, 1);
        w::Place object;
        object.character = 2;
        object.depth = 2;
        object.blendMode = c.mode;
        placeObject(*list, object);
        if (c.inLayer) {
            inner.showFrame();
            t.add(39, w::defineSprite(10, 1, inner));
            w::Place sprite;
            sprite.character = 10;
            sprite.depth = 1;
            sprite.blendMode = 2;
            placeObject(t, sprite);
        }
        expectProbes(flatten(t), {{50, 50, c.inside}, {30, 30, c.redOnly}, {10, 10, kWhite}});
    }
}

// ---------------------------------------------------------------------------
// Colour transforms and masks

TEST(FlattenProbes, ColourTransforms) {
    // A (200,100,50) square; each channel c becomes c * mult / 256 + add,
    // kept within 0..255; alpha likewise; a transform inside a sprite's
    // transform is the two applied one after the other. Over white.
    struct Case {
        const char* what;
        w::ColorTransform outer, inner;  // the sprite's and the square's
        Px want;
    };
    auto mult = [](int r, int g, int b, int a) {
        w::ColorTransform c;
        c.multR = r;
        c.multG = g;
        c.multB = b;
        c.multA = a;
        return c;
    };
    auto add = [](int r, int g, int b, int a) {
        w::ColorTransform c;
        c.addR = r;
        c.addG = g;
        c.addB = b;
        c.addA = a;
        return c;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, {200, 100, 50, 255}},
        {"multiply terms", {}, mult(128, 256, 512, 256), {100, 100, 100, 255}},
        {"add terms, clamped", {}, add(55, -100, 300, 0), {255, 0, 255, 255}},
        {"negative multiply", {}, mult(-256, 256, 256, 256), {0, 100, 50, 255}},
        // Alpha 127 over white: 255 - (255 - c) * 127 / 255.
        {"alpha multiplied", {}, mult(256, 256, 256, 128), {228, 178, 153, 255}},
        {"alpha taken by the square, added back by the sprite",
         add(0, 0, 0, 128),
         mult(256, 256, 256, 128),
         {200, 100, 50, 255}},
        {"nested: the square's add, then the sprite's multiply",
         mult(128, 128, 128, 256),
         add(50, 100, 150, 0),
         {125, 100, 100, 255}},
        {"nested: the square's multiply, then the sprite's add",
         add(-100, 50, 0, 0),
         mult(128, 256, 512, 256),
         {0, 150, 100, 255}},
        {"nested alphas multiply",
         mult(256, 256, 256, 128),
         mult(256, 256, 256, 128),
         {241, 216, 203, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(9, w::setBackground({255, 255, 255, 255}));
        t.add(32, rectShape(1, {200, 100, 50, 255}, 20, 20, 60, 60));
        w::TagList inner;
        place(inner, 1, 1, {}, "", 0, &c.inner);
        inner.showFrame();
        t.add(39, w::defineSprite(2, 1, inner));
        place(t, 2, 1, {}, "", 0, &c.outer);
        expectProbes(flatten(t), {{50, 50, c.want}, {10, 10, kWhite}});
    }
}

// A sprite's colour transform reaches each of its children: at half alpha,
// where two children overlap both show (blue over red over white), unlike
// a layer, which shows only the top one.
TEST(FlattenProbes, ASpritesAlphaFadesEachChild) {
    struct Case {
        const char* what;
        int blendMode;  // -1: none (normal)
        Px overlap;
    };
    const std::vector<Case> cases = {
        {"normal", -1, {128, 64, 191, 255}},
        {"layer", 2, {128, 128, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(9, w::setBackground({255, 255, 255, 255}));
        t.add(32, rectShape(1, {255, 0, 0, 255}, 20, 20, 40, 60));
        t.add(32, rectShape(2, {0, 0, 255, 255}, 40, 20, 40, 60));
        w::TagList inner;
        place(inner, 1, 1);
        place(inner, 2, 2);
        inner.showFrame();
        t.add(39, w::defineSprite(3, 1, inner));
        w::Place p;
        p.character = 3;
        p.hasColorTransform = true;
        p.colorTransform.multA = 128;
        p.blendMode = c.blendMode;
        placeObject(t, p);
        expectProbes(flatten(t), {{50, 50, c.overlap},
                                  {30, 50, {255, 128, 128, 255}},
                                  {70, 50, {128, 128, 255, 255}},
                                  {10, 50, kWhite}});
    }
}

TEST(FlattenProbes, Masks) {
    // A green square 10..90 masked; what the mask is, and what shows.
    enum MaskKind {
        Square,         // a shape 30..70
        NestedSprites,  // a sprite holding a sprite holding the square
        TwoParts,       // a sprite of two squares 20..40 and 60..80
        HalfAlpha,      // the square at alpha 64, the mask faded to nothing
        Ring,           // even-odd nested squares 20..80 and 40..60
        MaskedSprite,   // a sprite of a square 50..90 masked by its own square 30..70
    };
    struct Case {
        const char* what;
        MaskKind mask;
        bool tinted;  // the masked content is a sprite with a colour transform
        std::vector<Probe> probes;
        // A blue square 50..90 at depth 3, masked too (the clip depth 3).
        bool secondMasked = false;
        // The content a sprite holding its own mask 40..90 over the square.
        bool nestedMask = false;
        // The mask placed at half its size (the square to 15..35).
        bool halfSize = false;
    };
    const Px blueish = {0, 128, 255, 255};
    const std::vector<Case> cases = {
        {"square", Square, false, {{50, 50, kGreen}, {20, 50, kClear}, {75, 50, kClear}}},
        {"nested sprites", NestedSprites, false, {{50, 50, kGreen}, {20, 50, kClear}}},
        {"two parts", TwoParts, false, {{30, 50, kGreen}, {70, 50, kGreen}, {50, 50, kClear}}},
        // A mask shows its coverage, whatever its colours' alpha.
        {"half alpha, faded out", HalfAlpha, false, {{50, 50, kGreen}, {20, 50, kClear}}},
        {"ring", Ring, false, {{30, 50, kGreen}, {50, 50, kClear}, {15, 50, kClear}}},
        // A mask that masks within itself covers where its masked part shows.
        {"a sprite masking its own part",
         MaskedSprite,
         false,
         {{60, 50, kGreen}, {80, 50, kClear}, {40, 50, kClear}, {60, 80, kClear}}},
        // The tint (green halved, blue added) acts on what the mask shows.
        {"square over tinted content", Square, true, {{50, 50, blueish}, {20, 50, kClear}}},
        // A clip depth covering two depths masks both.
        {"two depths masked",
         Square,
         false,
         {{40, 50, kGreen}, {60, 50, kBlue}, {80, 50, kClear}, {20, 50, kClear}},
         true},
        // Masks nest: what shows is where both cover, 40..70.
        {"a mask inside masked content",
         Square,
         false,
         {{55, 50, kGreen}, {35, 50, kClear}, {80, 50, kClear}, {55, 35, kClear}},
         false,
         true},
        {"a mask placed scaled",
         Square,
         false,
         {{25, 25, kGreen}, {40, 40, kClear}, {12, 25, kClear}},
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, {0, 255, 0, 255}, 10, 10, 80, 80));
        std::uint16_t maskId = 2;
        switch (c.mask) {
            case Square:
            case NestedSprites:
                t.add(32, rectShape(2, {0, 0, 0, 255}, 30, 30, 40, 40));
                if (c.mask == NestedSprites) {
                    w::TagList a, b;
                    place(a, 2, 1, w::Matrix::translate(px(5), px(5)));
                    a.showFrame();
                    t.add(39, w::defineSprite(3, 1, a));
                    place(b, 3, 1, w::Matrix::translate(px(-5), px(-5)));
                    b.showFrame();
                    t.add(39, w::defineSprite(4, 1, b));
                    maskId = 4;
                }
                break;
            case TwoParts: {
                t.add(32, rectShape(2, {0, 0, 0, 255}, 20, 20, 20, 60));
                t.add(32, rectShape(3, {0, 0, 0, 255}, 60, 20, 20, 60));
                w::TagList a;
                place(a, 2, 1);
                place(a, 3, 2);
                a.showFrame();
                t.add(39, w::defineSprite(4, 1, a));
                maskId = 4;
                break;
            }
            case HalfAlpha: t.add(32, rectShape(2, {0, 0, 0, 64}, 30, 30, 40, 40)); break;
            case MaskedSprite: {
                t.add(32, rectShape(2, {0, 0, 0, 255}, 30, 30, 40, 40));
                t.add(32, rectShape(3, {0, 0, 0, 255}, 50, 50, 40, 40));
                w::TagList a;
                place(a, 2, 1, {}, "", 2);
                place(a, 3, 2);
                a.showFrame();
                t.add(39, w::defineSprite(4, 1, a));
                maskId = 4;
                break;
            }
            case Ring: {
                w::ShapeBuilder s(3);
                s.setFill1(s.solidFill({0, 0, 0, 255}));
                s.rectangle(px(20), px(20), px(60), px(60));
                s.rectangle(px(40), px(40), px(20), px(20));
                t.add(32, s.defineShape(2, {px(20), px(80), px(20), px(80)}));
                break;
            }
        }
        w::ColorTransform faded;
        faded.multA = 0;
        place(t, maskId, 1, c.halfSize ? w::Matrix::scale(0.5, 0.5) : w::Matrix{}, "",
              c.secondMasked ? 3 : 2, c.mask == HalfAlpha ? &faded : nullptr);
        if (c.secondMasked) {
            t.add(32, rectShape(21, {0, 0, 255, 255}, 50, 50, 40, 40));
            place(t, 21, 3);
        }
        if (c.nestedMask) {
            t.add(32, rectShape(22, {0, 0, 0, 255}, 40, 40, 50, 50));
            w::TagList a;
            place(a, 22, 1, {}, "", 2);
            place(a, 1, 2);
            a.showFrame();
            t.add(39, w::defineSprite(23, 1, a));
            place(t, 23, 2);
        } else if (c.tinted) {
            w::TagList a;
            place(a, 1, 1);
            a.showFrame();
            t.add(39, w::defineSprite(20, 1, a));
            w::ColorTransform tint;
            tint.multG = 128;
            tint.addB = 255;
            place(t, 20, 2, {}, "", 0, &tint);
        } else {
            place(t, 1, 2);
        }
        // Above the clip depth: not masked.
        t.add(32, rectShape(30, {255, 0, 0, 255}, 92, 92, 6, 6));
        place(t, 30, 4);
        std::vector<Probe> probes = c.probes;
        probes.push_back({95, 95, kRed});
        expectProbes(flatten(t), probes);
    }
}

// ---------------------------------------------------------------------------
// Morph shapes: at ratio r every edge point, colour, gradient stop, gradient
// matrix and line width is start + (end - start) * r / 65535.

TEST(FlattenProbes, MorphShapes) {
    // Fill 1: a square (10,10)-(30,30) red becoming (50,50)-(90,90) blue.
    // Fill 2: a band y 0..8, x 0..100 with a linear gradient over x 10..90
    // that goes red to blue at the start, green to red at the end.
    // Fill 3: a band y 92..100 with a radial gradient of radius 20 px whose
    // centre moves from (20.5,96.5) to (80.5,96.5), white at the centre and
    // black at 20 px becoming the other way round.
    // Line 1: y 40 from x 40 to 95, 2 px black at the start, 10 px white at
    // the end.
    struct Case {
        int version;
        int ratio;
        std::vector<Probe> probes;
    };
    auto mixed = [](Px a, Px b, double t) {
        Px out;
        for (std::size_t i = 0; i < a.size(); ++i) {
            out.push_back(static_cast<int>(std::lround(a[i] + (b[i] - a[i]) * t)));
        }
        return out;
    };
    std::vector<Case> cases;
    for (const int version : {1, 2}) {
        for (const int ratio : {0, 16384, 32768, 65535}) {
            const double t = ratio / 65535.0;
            // The square's corners: from (10,10)-(30,30) to (50,50)-(90,90).
            const double x0 = 10 + 40 * t, x1 = 30 + 60 * t;
            const int inside = static_cast<int>((x0 + x1) / 2);
            const Px square = mixed(kRed, kBlue, t);
            // The gradient at stage x 50 (its middle) and at x 30 (a quarter).
            const Px middle = mixed({128, 0, 128, 255}, {128, 128, 0, 255}, t);
            const Px quarter = mixed({191, 0, 64, 255}, {64, 191, 0, 255}, t);
            // The line: half its width from y 40.
            const double halfWidth = (2 + 8 * t) / 2;
            const Px line = mixed(kBlack, kWhite, t);
            std::vector<Probe> probes = {
                {inside, inside, square}, {50, 4, middle, 8}, {30, 4, quarter, 8}, {80, 40, line}};
            if (x0 >= 13) probes.push_back({11, 11, kClear});
            // 0.5 px inside or 1.5 px outside the line's edge.
            if (halfWidth >= 2) {
                probes.push_back({80, 40 + static_cast<int>(halfWidth) - 1, line});
            }
            if (halfWidth <= 3) probes.push_back({80, 44, kClear});
            // The radial fill at its centre, and 10 px left of it (grey at
            // either end).
            const int cx = static_cast<int>(20 + 60 * t);
            probes.push_back({cx, 96, mixed(kWhite, kBlack, t), 8});
            probes.push_back({cx - 10, 96, {128, 128, 128, 255}, 8});
            cases.push_back({version, ratio, probes});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE("DefineMorphShape" + std::string(c.version == 2 ? "2" : "") + " at ratio " +
                     std::to_string(c.ratio));
        w::ShapeBuilder start(3), end(3);
        for (w::ShapeBuilder* b : {&start, &end}) {
            b->solidFill({});
            b->solidFill({});
            b->solidFill({});
            b->lineStyle(20, {});
        }
        start.setFill1(1);
        start.rectangle(px(10), px(10), px(20), px(20));
        end.rectangle(px(50), px(50), px(40), px(40));
        start.setFill1(2);
        start.rectangle(0, 0, px(100), px(8));
        end.rectangle(0, 0, px(100), px(8));
        start.setFill1(3);
        start.rectangle(0, px(92), px(100), px(8));
        end.rectangle(0, px(92), px(100), px(8));
        start.setFill1(0);
        start.setLine(1);
        start.moveTo(px(40), px(40));
        start.lineTo(px(95), px(40));
        end.moveTo(px(40), px(40));
        end.lineTo(px(95), px(40));
        w::MorphFill square;
        square.start = {255, 0, 0, 255};
        square.end = {0, 0, 255, 255};
        w::MorphFill linear;
        linear.kind = 0x10;
        const double k = px(80) / 32768.0;
        linear.startMatrix = linear.endMatrix = {k, 0, 0, k, px(50), px(4)};
        linear.startStops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
        linear.endStops = {{0, {0, 255, 0, 255}}, {255, {255, 0, 0, 255}}};
        w::MorphFill radial;
        radial.kind = 0x12;
        const double r = px(20) / 16384.0;
        radial.startMatrix = {r, 0, 0, r, 410, 1930};
        radial.endMatrix = {r, 0, 0, r, 1610, 1930};
        radial.startStops = {{0, {255, 255, 255, 255}}, {255, {0, 0, 0, 255}}};
        radial.endStops = {{0, {0, 0, 0, 255}}, {255, {255, 255, 255, 255}}};
        w::MorphLine line;
        line.startWidth = px(2);
        line.endWidth = px(10);
        line.start = {0, 0, 0, 255};
        line.end = {255, 255, 255, 255};
        w::TagList t;
        t.add(c.version == 1 ? 46 : 84,
              w::defineMorphShape(1, c.version, {0, px(100), 0, px(100)}, {0, px(100), 0, px(100)},
                                  {square, linear, radial}, {line}, start, end));
        w::Place p;
        p.character = 1;
        p.depth = 1;
        p.ratio = c.ratio;
        placeObject(t, p);
        expectProbes(flatten(t), c.probes);
    }
}

// ---------------------------------------------------------------------------
// Scaling grids

TEST(FlattenProbes, ScalingGrids) {
    // A 40 x 40 sprite (or button, whose up state it is): a 4 px blue frame
    // round green, its grid at 4..36 both ways, placed at (10,10) with a
    // scale. Corners keep 4 px, edges stretch along their length only, the
    // middle takes the rest.
    struct Case {
        const char* what;
        double sx, sy;
        std::vector<Probe> probes;
        // The sprite drawn about its registration point (-20..20), its
        // grid x -12..16 (an 8 px left corner, 4 px right), y -16..16,
        // placed at (50,50).
        bool centred = false;
    };
    const std::vector<Case> cases = {
        // 80 x 20: frame x 10..14 and 86..90, y 10..14 and 26..30.
        {"x only, wider; y narrower",
         2,
         0.5,
         {{12, 20, kBlue},
          {16, 20, kGreen},
          {84, 20, kGreen},
          {88, 20, kBlue},
          {50, 12, kBlue},
          {50, 28, kBlue},
          {50, 20, kGreen},
          {50, 32, kClear}}},
        // 30 x 80: frame x 10..14 and 36..40.
        {"y only, taller; x narrower",
         0.75,
         2,
         {{12, 50, kBlue},
          {16, 50, kGreen},
          {34, 50, kGreen},
          {38, 50, kBlue},
          {25, 12, kBlue},
          {25, 88, kBlue},
          {42, 50, kClear}}},
        {"both, 2 x 2",
         2,
         2,
         {{12, 12, kBlue},
          {16, 16, kGreen},
          {88, 88, kBlue},
          {84, 84, kGreen},
          {12, 50, kBlue},
          {50, 88, kBlue}}},
        // 16 x 16: still room for the two 4 px corners of each axis.
        {"small, 0.4", 0.4, 0.4, {{12, 18, kBlue}, {18, 18, kGreen}, {24, 18, kBlue}}},
        // Smaller than its corners (6 x 4 px for 8 px of corners each way):
        // the corners shrink to share the size, nothing of the middle shows.
        // 80 x 40 about (50,50): x 10..90, the left corner 10..18 (4 px
        // of frame, 4 of green), the right one 86..90; y 30..70 as it is.
        {"centred, uneven grid",
         2,
         1,
         {{12, 50, kBlue},
          {16, 50, kGreen},
          {84, 50, kGreen},
          {88, 50, kBlue},
          {50, 32, kBlue},
          {50, 68, kBlue},
          {50, 50, kGreen},
          {50, 72, kClear},
          {7, 50, kClear}},
         true},
        {"smaller than its corners",
         0.15,
         0.1,
         {{11, 11, kBlue}, {12, 12, kBlue}, {14, 12, kBlue}, {17, 12, kClear}}},
    };
    for (const Case& c : cases) {
        for (const int button : {0, 1, 2}) {  // a sprite, DefineButton, DefineButton2
            SCOPED_TRACE(std::string(c.what) + (button == 0   ? ", a sprite"
                                                : button == 1 ? ", a DefineButton"
                                                              : ", a DefineButton2"));
            w::TagList t;
            const int o = c.centred ? -20 : 0;  // the content's top left
            t.add(32, rectShape(1, {0, 0, 255, 255}, o, o, 40, 40));
            t.add(32, rectShape(2, {0, 255, 0, 255}, o + 4, o + 4, 32, 32));
            if (button == 0) {
                w::TagList inner;
                place(inner, 1, 1);
                place(inner, 2, 2);
                inner.showFrame();
                t.add(39, w::defineSprite(3, 1, inner));
            } else {
                w::ButtonRecord frame, middle;
                frame.up = frame.over = frame.down = frame.hit = true;
                frame.character = 1;
                middle.up = middle.over = middle.down = true;
                middle.character = 2;
                middle.depth = 2;
                t.add(button == 1 ? 7 : 34, w::defineButton(3, button, {frame, middle}));
            }
            t.add(78, w::defineScalingGrid(3, c.centred ? w::Rect{px(-12), px(16), px(-16), px(16)}
                                                        : w::Rect{px(4), px(36), px(4), px(36)}));
            const int at = c.centred ? 50 : 10;
            place(t, 3, 1, w::Matrix::scale(c.sx, c.sy, px(at), px(at)));
            expectProbes(flatten(t), c.probes);
        }
    }
}

// ---------------------------------------------------------------------------
// Buttons on the stage: the up state only, never the hit area.

TEST(FlattenProbes, ButtonsShowTheirUpState) {
    for (const int version : {1, 2}) {
        SCOPED_TRACE("DefineButton" + std::string(version == 2 ? "2" : ""));
        w::TagList t;
        t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 20, 20));
        t.add(32, rectShape(2, {0, 255, 0, 255}, 0, 0, 20, 20));
        t.add(32, rectShape(3, {0, 0, 255, 255}, -20, -20, 80, 80));
        w::ButtonRecord up, over, hit, both;
        up.up = true;
        up.character = 1;
        up.matrix = w::Matrix::translate(px(10), 0);
        over.over = over.down = true;
        over.character = 2;
        over.depth = 2;
        hit.hit = true;
        hit.character = 3;
        hit.depth = 3;
        both.up = both.hit = true;
        both.character = 2;
        both.depth = 4;
        both.matrix = w::Matrix::translate(px(30), px(30));
        t.add(version == 1 ? 7 : 34, w::defineButton(4, version, {up, over, hit, both}));
        place(t, 4, 1, w::Matrix::translate(px(30), px(30)));
        expectProbes(flatten(t), {{50, 40, kRed},
                                  {35, 40, kClear},  // over only
                                  {20, 20, kClear},  // hit only
                                  {70, 70, kGreen}});
    }
}

// ---------------------------------------------------------------------------
// Static text: each record sets a font, colour, height and position or
// keeps the previous one; glyphs advance by their advances.

// A font of one glyph: a square filling the em from the baseline up (on
// the right of its edges, or on their left as the format's own glyphs are).
w::GlyphDef squareGlyph(int em, bool filledOnTheLeft = false) {
    w::ShapeBuilder g(1);
    if (filledOnTheLeft) {
        g.setFill0(1);
    } else {
        g.setFill1(1);
    }
    g.rectangle(0, -em, em, em);
    return {g.glyph(), 'A', static_cast<std::int16_t>(em)};
}

TEST(FlattenProbes, StaticText) {
    struct Case {
        const char* what;
        int fontVersion;  // 1, 2 or 3 (DefineFont3's em is 20480)
        int textVersion;  // DefineText or DefineText2 (colours with alpha)
        bool filledOnTheLeft = false;
    };
    const Case cases[] = {
        {"DefineFont, DefineText", 1, 1},
        {"DefineFont2, DefineText2", 2, 2},
        {"DefineFont3, DefineText2", 3, 2},
        {"DefineFont glyphs filled by FillStyle0", 1, 1, true},
        {"DefineFont3 glyphs filled by FillStyle0", 3, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int em = c.fontVersion == 3 ? 20480 : 1024;
        w::TagList t;
        t.add(9, w::setBackground({255, 255, 255, 255}));
        if (c.fontVersion == 1) {
            t.add(10, w::defineFont1(1, {squareGlyph(em, c.filledOnTheLeft)}));
        } else {
            t.add(
                c.fontVersion == 2 ? 48 : 75,
                w::defineFont2(1, c.fontVersion, "Squares", {squareGlyph(em, c.filledOnTheLeft)}));
        }
        // Record 1: red glyphs 10 px high from (10,20), advancing 15 px.
        // Record 2: blue (half alpha in DefineText2), no position: it goes
        // on after record 1's two glyphs, at x 40. Record 3: y 50, x 10,
        // 20 px high, keeping the blue.
        w::TextRun a;
        a.font = 1;
        a.height = px(10);
        a.hasColor = true;
        a.color = {255, 0, 0, 255};
        a.hasX = a.hasY = true;
        a.x = px(10);
        a.y = px(20);
        a.glyphs = {{0, px(15)}, {0, px(15)}};
        w::TextRun b;
        b.hasColor = true;
        b.color = {0, 0, 255, static_cast<std::uint8_t>(c.textVersion == 2 ? 128 : 255)};
        b.glyphs = {{0, px(15)}};
        w::TextRun d;
        d.font = 1;
        d.height = px(20);
        d.hasX = d.hasY = true;
        d.x = px(10);
        d.y = px(50);
        d.glyphs = {{0, px(25)}};
        t.add(c.textVersion == 1 ? 11 : 33,
              w::defineText(2, c.textVersion, {0, px(100), 0, px(100)},
                            w::Matrix::translate(px(5), px(5)), {a, b, d}));
        place(t, 2, 1);
        const Px blue = c.textVersion == 2 ? Px{127, 127, 255, 255} : kBlue;
        expectProbes(flatten(t), {{20, 20, kRed},
                                  {35, 20, kRed},
                                  {28, 20, kWhite},
                                  {50, 20, blue},
                                  {58, 20, kWhite},
                                  {25, 45, blue},
                                  {25, 33, kWhite},
                                  {12, 12, kWhite}});
    }
}

// ---------------------------------------------------------------------------
// Bitmaps: 2 x 2 texels red, green / blue, white, 20 stage pixels each,
// filling the stage from (10,10); beyond the 40 px a clipped fill repeats
// its edge texels, a repeating one tiles.

TEST(FlattenProbes, BitmapFills) {
    enum Format {
        Lossless32,
        Lossless32Alpha,
        Mapped,
        MappedAlpha,
        Lossless15,
        Jpeg,
        JpegTables,   // DefineBits, its tables in JPEGTables
        Jpeg4,        // DefineBitsJPEG4: an alpha plane and a deblocking strength
        JpegStreams,  // DefineBitsJPEG2 holding the tables and the image as two streams
        Png,          // DefineBitsJPEG2 holding a PNG with alpha
        Gif,          // DefineBitsJPEG2 holding a GIF, one colour transparent
    };
    struct Case {
        const char* what;
        Format format;
        std::uint8_t kind;  // 0x40 repeating, 0x41 clipped, 0x42 / 0x43 unsmoothed
        std::vector<Probe> probes;
        // The fill's matrix, when not 20 stage pixels a texel from (10,10).
        bool ownMatrix = false;
        w::Matrix matrix = {};
    };
    const Px white = kWhite;
    const std::vector<Case> cases = {
        {"32-bit, clipped, unsmoothed",
         Lossless32,
         0x43,
         {{15, 15, kRed},
          {29, 15, kRed},
          {31, 15, kGreen},
          {15, 45, kBlue},
          {45, 45, white},
          {70, 15, kGreen},
          {15, 80, kBlue},
          {80, 80, white},
          {5, 5, white}}},
        {"32-bit, repeating, unsmoothed",
         Lossless32,
         0x42,
         {{15, 15, kRed}, {55, 15, kRed}, {75, 15, kGreen}, {55, 75, kBlue}, {75, 75, white}}},
        // Smoothed (bilinear): a pixel centre at texel (u, v) mixes the four
        // nearest texels by their distances: (20,20) is (0.525, 0.525),
        // 0.025 from the red texel's centre both ways; at x 29 (u 0.975)
        // red and green mix 0.525 to 0.475.
        {"32-bit, clipped, smoothed",
         Lossless32,
         0x41,
         {{20, 20, {242, 6, 6, 255}, 8},
          {29, 20, {134, 121, 6, 255}, 8},
          {40, 20, kGreen, 8},
          {20, 40, kBlue, 8}}},
        // Alpha 128 texels: red at 128/255 over white.
        {"32-bit with alpha",
         Lossless32Alpha,
         0x43,
         {{15, 15, {255, 127, 127, 255}}, {35, 15, kGreen}, {15, 35, {127, 127, 255, 255}}}},
        {"colour-mapped", Mapped, 0x43, {{15, 15, kRed}, {35, 15, kGreen}, {45, 45, white}}},
        // A transparent palette entry lets the background through.
        {"colour-mapped with alpha",
         MappedAlpha,
         0x43,
         {{15, 15, kRed}, {35, 15, white}, {15, 35, kBlue}}},
        {"15-bit", Lossless15, 0x43, {{15, 15, kRed}, {35, 15, kGreen}, {15, 35, kBlue}}},
        // One texel a pixel (20 twips) from (10,10): smoothed or not, each
        // pixel is its texel; beyond them the clipped fill's edge texels.
        {"1:1, smoothed",
         Lossless32,
         0x41,
         {{10, 10, kRed}, {11, 10, kGreen}, {10, 11, kBlue}, {11, 11, white}, {50, 10, kGreen}},
         true,
         w::Matrix::scale(20, 20, px(10), px(10))},
        {"1:1, unsmoothed",
         Lossless32,
         0x43,
         {{10, 10, kRed}, {11, 10, kGreen}, {10, 11, kBlue}, {11, 11, white}, {10, 50, kBlue}},
         true,
         w::Matrix::scale(20, 20, px(10), px(10))},
        // Turned a quarter clockwise about (50,10): texel (u, v) at
        // x 50 - 20 v, y 10 + 20 u.
        {"rotated",
         Lossless32,
         0x43,
         {{40, 20, kRed}, {40, 40, kGreen}, {20, 20, kBlue}, {20, 40, white}},
         true,
         {0, 400, -400, 0, px(50), px(10)}},
        {"JPEG", Jpeg, 0x43, {{15, 15, kRed, 8}, {35, 15, kGreen, 8}, {15, 35, kBlue, 8}}},
        {"JPEG with split tables",
         JpegTables,
         0x43,
         {{15, 15, kRed, 8}, {35, 15, kGreen, 8}, {15, 35, kBlue, 8}}},
        // The tables' stream ended and the image's begun (FF D9 FF D8)
        // within one tag.
        {"JPEG tables and image in one tag",
         JpegStreams,
         0x43,
         {{15, 15, kRed, 8}, {35, 15, kGreen, 8}, {15, 35, kBlue, 8}}},
        // The alpha plane: 128 in the top half (red and green at 128/255
        // over white), 255 below; the deblocking strength changes nothing.
        {"JPEG4 with alpha",
         Jpeg4,
         0x43,
         {{15, 15, {255, 127, 127, 255}, 8},
          {35, 15, {127, 255, 127, 255}, 8},
          {15, 35, kBlue, 8}}},
        // Straight alpha in the PNG: the red texel at 128.
        {"PNG", Png, 0x43, {{15, 15, {255, 127, 127, 255}}, {35, 15, kGreen}, {15, 35, kBlue}}},
        // Its second colour (green) transparent.
        {"GIF", Gif, 0x43, {{15, 15, kRed}, {35, 15, white}, {15, 35, kBlue}, {35, 35, white}}},
        // Repeated and smoothed: the texels beyond the bitmap's edge are
        // those of its other edge. At x 50 (u 2.025) the last column
        // (green) mixes 0.475 to 0.525 with the first (red); at y 80
        // (v 3.525) the last row (blue) 0.975 with the first.
        {"32-bit, repeating, smoothed",
         Lossless32,
         0x40,
         {{50, 20, {134, 121, 6, 255}, 8},
          {49, 20, {121, 134, 6, 255}, 8},
          {60, 60, {243, 6, 6, 255}, 8},
          {20, 80, {12, 6, 249, 255}, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(9, w::setBackground({255, 255, 255, 255}));
        const w::Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        switch (c.format) {
            case Lossless32: t.add(20, w::defineBitsLossless32(5, 2, 2, rgba, false)); break;
            case Lossless32Alpha: {
                const w::Bytes half = {255, 0, 0,   128, 0,   255, 0,   255,
                                       0,   0, 255, 128, 255, 255, 255, 255};
                t.add(36, w::defineBitsLossless32(5, 2, 2, half, true));
                break;
            }
            case Mapped:
            case MappedAlpha: {
                const std::vector<w::Color> palette = {
                    {255, 0, 0, 255},
                    {0, 255, 0, static_cast<std::uint8_t>(c.format == MappedAlpha ? 0 : 255)},
                    {0, 0, 255, 255},
                    {255, 255, 255, 255}};
                t.add(c.format == Mapped ? 20 : 36,
                      w::defineBitsLosslessMapped(5, 2, 2, palette, {0, 1, 2, 3},
                                                  c.format == MappedAlpha));
                break;
            }
            case Lossless15:
                t.add(20, w::defineBitsLossless15(5, 2, 2, {0x7C00, 0x03E0, 0x001F, 0x7FFF}));
                break;
            case Jpeg: {
                // 16 x 16 texels of four flat 8 x 8 blocks: JPEG keeps flat
                // blocks nearly exact.
                w::Bytes rgb;
                for (int y = 0; y < 16; ++y) {
                    for (int x = 0; x < 16; ++x) {
                        const int q = (y / 8) * 2 + x / 8;
                        rgb.insert(rgb.end(), rgba.begin() + q * 4, rgba.begin() + q * 4 + 3);
                    }
                }
                t.add(21, w::defineBitsJpeg2(5, w::encodeJpeg(16, 16, rgb)));
                break;
            }
            case JpegTables:
            case JpegStreams:
            case Jpeg4: {
                w::Bytes rgb;
                for (int y = 0; y < 16; ++y) {
                    for (int x = 0; x < 16; ++x) {
                        const int q = (y / 8) * 2 + x / 8;
                        rgb.insert(rgb.end(), rgba.begin() + q * 4, rgba.begin() + q * 4 + 3);
                    }
                }
                const w::Bytes jpeg = w::encodeJpeg(16, 16, rgb);
                if (c.format == Jpeg4) {
                    w::Bytes alpha;
                    for (int i = 0; i < 16 * 16; ++i) alpha.push_back(i < 8 * 16 ? 128 : 255);
                    // DefineBitsJPEG3's body with the deblocking strength
                    // (8.8, here 1.0) after the image's size.
                    w::Bytes body = w::defineBitsJpeg3(5, jpeg, alpha);
                    body.insert(body.begin() + 6, {0x00, 0x01});
                    t.add(90, body);
                    break;
                }
                // The quantisation and Huffman tables go to JPEGTables, each
                // part between its own start and end markers.
                w::Bytes tables, image;
                swftest::splitJpeg(jpeg, tables, image);
                if (c.format == JpegStreams) {
                    tables.insert(tables.end(), image.begin(), image.end());
                    t.add(21, w::defineBitsJpeg2(5, tables));
                    break;
                }
                t.add(8, tables);
                t.add(6, w::defineBitsJpeg2(5, image));
                break;
            }
            case Gif: {
                // 2 x 2, four palette entries, the second transparent; the
                // image's codes 3 bits each (min code size 2), a clear code
                // (4) before every two pixels so the code size never grows.
                w::Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x91, 0, 0};
                for (int i = 0; i < 4; ++i)
                    gif.insert(gif.end(), rgba.begin() + i * 4, rgba.begin() + i * 4 + 3);
                gif.insert(gif.end(), {0x21, 0xF9, 4, 0x01, 0, 0, 1, 0});  // index 1 transparent
                gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2});
                std::uint32_t bits = 0;
                int n = 0;
                for (const std::uint32_t code : {4u, 0u, 1u, 4u, 2u, 3u, 5u}) {
                    bits |= code << n;
                    n += 3;
                }
                gif.insert(gif.end(), {3, static_cast<std::uint8_t>(bits),
                                       static_cast<std::uint8_t>(bits >> 8),
                                       static_cast<std::uint8_t>(bits >> 16), 0, 0x3B});
                t.add(21, w::defineBitsJpeg2(5, gif));
                break;
            }
            case Png: {
                w::Bytes half = rgba;
                half[3] = 128;
                t.add(21, w::defineBitsJpeg2(5, w::encodePng(2, 2, half)));
                break;
            }
        }
        // Twips per texel: 20 stage pixels, or 2.5 for the 16 x 16 JPEG.
        const double scale = c.format == Jpeg || c.format == JpegTables ||
                                     c.format == JpegStreams || c.format == Jpeg4
                                 ? 50
                                 : 400;
        w::ShapeBuilder s(3);
        s.setFill1(s.bitmapFill(
            c.kind, 5, c.ownMatrix ? c.matrix : w::Matrix::scale(scale, scale, px(10), px(10))));
        s.rectangle(px(10), px(10), px(80), px(80));
        t.add(32, s.defineShape(1, {px(10), px(90), px(10), px(90)}));
        place(t, 1, 1);
        expectProbes(flatten(t), c.probes);
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Gradient fills: stop colours by ratio along the gradient square
// (-16384..16384 under the fill's matrix); beyond its ends the spread mode
// pads, reflects or repeats; linear-RGB interpolation mixes the stops'
// light, not their sRGB values.

TEST(FlattenProbes, GradientFills) {
    struct Case {
        const char* what;
        std::uint8_t kind;  // 0x10 linear, 0x12 radial, 0x13 focal
        int spread, interpolation;
        double focal;
        std::vector<Probe> probes;
        double spanPx = 0;  // the gradient square's side, when not 40 (linear) or 80 px
        std::vector<w::GradientStop> stops = {};
        int version = 4;  // of the DefineShape  // when not red at 0 to blue at 255
    };
    // Fifteen stops (DefineShape4's most), stop k at ratio 18 k of red
    // 17 k and blue 255 - 17 k: red is 17/18 of the ratio up to 252.
    std::vector<w::GradientStop> fifteen;
    for (int k = 0; k < 15; ++k) {
        fifteen.push_back(
            {static_cast<std::uint8_t>(18 * k),
             {static_cast<std::uint8_t>(17 * k), 0, static_cast<std::uint8_t>(255 - 17 * k), 255}});
    }
    // Red at ratio 0 to blue at 255 over x 30..70 (linear, centred on
    // x 50.5 in pixel centres), or within 40 px of (50.5,50.5) (radial).
    // A pixel centre at x + 0.5 lies (x + 0.5 - 30) / 40 along the linear.
    const std::vector<Case> cases = {
        {"linear, padded",
         0x10,
         0,
         0,
         0,
         {{10, 50, kRed, 8},
          {90, 50, kBlue, 8},
          {50, 50, {125, 0, 130, 255}, 8},
          {40, 50, {188, 0, 67, 255}, 8}}},
        // A gradient 4 px wide (x 48.5..52.5), and radial of radius 2 px.
        {"linear, 4 px", 0x10, 0, 0, 0, {{10, 50, kRed, 8}, {90, 50, kBlue, 8}}, 4},
        {"radial, 2 px", 0x12, 0, 0, 0, {{50, 50, kRed, 8}, {90, 90, kBlue, 8}}, 4},
        // 10.5 px beyond the end: 0.2625 back from it, or again from the start.
        {"linear, reflected", 0x10, 1, 0, 0, {{80, 50, {67, 0, 188, 255}, 8}}},
        {"linear, repeated", 0x10, 2, 0, 0, {{80, 50, {188, 0, 67, 255}, 8}}},
        // Half way in light: 0.5 linear is 188 in sRGB, for red and blue alike.
        {"linear, linear RGB", 0x10, 0, 1, 0, {{50, 50, {186, 0, 189, 255}, 8}, {10, 50, kRed, 8}}},
        {"radial, padded",
         0x12,
         0,
         0,
         0,
         {{50, 50, kRed, 8},
          {70, 50, {128, 0, 127, 255}, 8},
          {50, 30, {128, 0, 127, 255}, 8},
          {95, 95, kBlue, 8}}},
        // The focal point at 0.5 of the radius to the right, (70.5,50.5): the
        // ratio 0 colour there; straight left of it, the circle is 60 px away,
        // straight right 20 px.
        {"focal",
         0x13,
         0,
         0,
         0.5,
         {{70, 50, kRed, 8}, {40, 50, {127, 0, 128, 255}, 8}, {80, 50, {128, 0, 127, 255}, 8}}},
        // The focal point 0.5 of the radius to the left, (30.5,50.5): the
        // circle is 20 px left of it, 60 px right.
        {"focal to the left",
         0x13,
         0,
         0,
         -0.5,
         {{30, 50, kRed, 8}, {20, 50, {128, 0, 127, 255}, 8}, {60, 50, {128, 0, 127, 255}, 8}}},
        // (95.5,50.5) lies 45 px out: 1.125 radii, 0.875 reflected back, or
        // 0.125 again.
        {"radial, reflected", 0x12, 1, 0, 0, {{95, 50, {32, 0, 223, 255}, 8}}},
        {"radial, repeated", 0x12, 2, 0, 0, {{95, 50, {223, 0, 32, 255}, 8}}},
        // (95.5,50.5) lies 25 px right of the focal point (70.5,50.5), whose
        // circle is 20 px that way: 1.25, reflected 0.75, repeated 0.25.
        {"focal, reflected", 0x13, 1, 0, 0.5, {{95, 50, {64, 0, 191, 255}, 8}}},
        {"focal, repeated", 0x13, 2, 0, 0.5, {{95, 50, {191, 0, 64, 255}, 8}}},
        // One stop: its colour everywhere.
        {"one stop",
         0x10,
         0,
         0,
         0,
         {{10, 50, {0, 128, 0, 255}, 8},
          {50, 50, {0, 128, 0, 255}, 8},
          {90, 50, {0, 128, 0, 255}, 8}},
         0,
         {{128, {0, 128, 0, 255}}}},
        // x 50.5 is at ratio 130.7, 0.525 of the way from 64 to 191; before
        // 64 and after 191 the end stops' colours.
        {"stops inside the square",
         0x10,
         0,
         0,
         0,
         {{35, 50, kRed, 8}, {50, 50, {121, 0, 134, 255}, 8}, {65, 50, kBlue, 8}},
         0,
         {{64, {255, 0, 0, 255}}, {191, {0, 0, 255, 255}}}},
        // x 60.5: ratio 194.4.
        {"fifteen stops",
         0x10,
         0,
         0,
         0,
         {{60, 50, {184, 0, 71, 255}, 8},
          {20, 50, {0, 0, 255, 255}, 8},
          {90, 50, {238, 0, 17, 255}, 8}},
         0,
         fifteen},
        // Stops of one colour fading out: at x 50.5 alpha is 0.4875 of 255.
        // DefineShape and DefineShape2 gradients: RGB stops.
        {"DefineShape",
         0x10,
         0,
         0,
         0,
         {{10, 50, kRed, 8}, {50, 50, {125, 0, 130, 255}, 8}, {90, 50, kBlue, 8}},
         0,
         {},
         1},
        {"DefineShape2, radial",
         0x12,
         0,
         0,
         0,
         {{50, 50, kRed, 8}, {70, 50, {128, 0, 127, 255}, 8}, {95, 95, kBlue, 8}},
         0,
         {},
         2},
        {"alpha stops",
         0x10,
         0,
         0,
         0,
         {{50, 50, {124, 0, 0, 124}, 8}, {10, 50, kRed, 8}, {90, 50, kClear, 8}},
         0,
         {{0, {255, 0, 0, 255}}, {255, {255, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder s(c.version);
        const double span = c.spanPx > 0 ? c.spanPx : c.kind == 0x10 ? 40 : 80;
        const double k = span * 20 / 32768.0;
        const std::vector<w::GradientStop> stops =
            c.stops.empty()
                ? std::vector<w::GradientStop>{{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}
                : c.stops;
        s.setFill1(s.gradientFill(c.kind, {k, 0, 0, k, 1010, 1010}, stops, c.spread,
                                  c.interpolation, c.focal));
        s.rectangle(0, 0, px(100), px(100));
        w::TagList t;
        t.add(shapeTag(c.version), s.defineShape(1, {0, px(100), 0, px(100)}));
        place(t, 1, 1);
        expectProbes(flatten(t), c.probes);
    }
}

// ---------------------------------------------------------------------------
// Text fields drawn from their embedded font: the text starts 2 px inside
// the field's bounds, its first baseline the font's ascent below that;
// lines follow each other by ascent + descent + leading; left, right or
// centred within the 2 px margins.

TEST(FlattenProbes, TextFieldsFromEmbeddedGlyphs) {
    struct Case {
        const char* what;
        int align;  // 0 left, 1 right, 2 centre
        bool wrap, border;
        std::string text;
        std::vector<Probe> probes;
        bool html = false;
        // The layout's margins, indent and leading, a password, a colour.
        std::function<void(w::EditText&)> more = nullptr;
        int fontVersion = 2;  // DefineFont2, or DefineFont3 (outlines 20 times finer)
    };
    // The field: x 10..210, y 10..60, on blue; glyphs 20 px high, ascent
    // 15.6 px, descent 3.9: "A" is a 20 px square from its baseline up,
    // advancing 20 px, a space advances 10. First baseline y 27.6, second
    // 47.1. Wrapped, a line holds 196 px: four words "AA" (190 px).
    const Px red = kRed, paper = kBlue;
    const std::string words = "AA AA AA AA AA";
    const std::vector<Case> cases = {
        {"left",
         0,
         false,
         false,
         "AA",
         {{22, 20, red}, {42, 20, red}, {60, 20, paper}, {22, 5, paper}}},
        {"right", 1, false, false, "AA", {{198, 20, red}, {178, 20, red}, {160, 20, paper}}},
        {"centred",
         2,
         false,
         false,
         "AA",
         {{100, 20, red}, {120, 20, red}, {80, 20, paper}, {140, 20, paper}}},
        {"two lines", 0, false, false, "A\rA", {{22, 20, red}, {22, 40, red}, {42, 40, paper}}},
        {"wrapped between words",
         0,
         true,
         false,
         words,
         {{182, 20, red}, {22, 40, red}, {42, 40, red}, {72, 40, paper}, {207, 20, paper}}},
        {"not wrapped: cut at the bounds",
         0,
         false,
         false,
         words,
         {{182, 20, red}, {22, 40, paper}}},
        {"with a border", 0, false, true, "A", {{22, 20, red}, {100, 40, kWhite}, {5, 5, paper}}},
        // HTML: a <font color> holds until its </font>, a <br> breaks the line.
        {"HTML colours",
         0,
         false,
         false,
         "<p><font color=\"#00FF00\">A<font color='#ffffff'>A</font>A</font>A<br>A</p>",
         {{22, 20, kGreen}, {42, 20, kWhite}, {62, 20, kGreen}, {82, 20, red}, {22, 40, red}},
         true},
        // Bold and italic need faces the field does not embed: the glyphs
        // of its one font draw the text all the same.
        {"HTML bold and italic",
         0,
         false,
         false,
         "<p><b>A</b><i>A</i><b><i>A</i></b></p>",
         {{22, 20, red}, {42, 20, red}, {62, 20, red}, {82, 20, paper}},
         true},
        // A left margin of 10 px and an indent of 15: the first line from
        // x 37 with 171 px of room ("AA AA AA", 140 px, to x 177), the
        // line it wraps to from x 32.
        {"left margin and indent",
         0,
         true,
         false,
         "AA AA AA AA",
         {{34, 20, paper},
          {39, 20, red},
          {175, 20, red},
          {180, 20, paper},
          {34, 40, red},
          {75, 40, paper}},
         false,
         [](w::EditText& e) {
             e.leftMargin = static_cast<std::uint16_t>(px(10));
             e.indent = static_cast<std::uint16_t>(px(15));
         }},
        // Each paragraph's first line is indented: the line after a break
        // as well.
        {"indent of each paragraph",
         0,
         false,
         false,
         "A\rA",
         {{22, 20, paper}, {34, 20, red}, {22, 40, paper}, {34, 40, red}},
         false,
         [](w::EditText& e) { e.indent = static_cast<std::uint16_t>(px(20)); }},
        // Right-aligned 20 px from the right: "AA" at x 148..188.
        {"right margin",
         1,
         false,
         false,
         "AA",
         {{150, 20, red}, {186, 20, red}, {146, 20, paper}, {192, 20, paper}},
         false,
         [](w::EditText& e) { e.rightMargin = static_cast<std::uint16_t>(px(20)); }},
        // Centred between the margins (x 32..168): "AA" at x 80..120.
        {"centred between margins",
         2,
         false,
         false,
         "AA",
         {{82, 20, red}, {118, 20, red}, {78, 20, paper}, {122, 20, paper}},
         false,
         [](w::EditText& e) {
             e.leftMargin = static_cast<std::uint16_t>(px(20));
             e.rightMargin = static_cast<std::uint16_t>(px(40));
         }},
        // 10 px of leading: the second baseline at y 57.1, its glyph from
        // y 37.1 (without leading it would fill y 27.1..47.1).
        {"leading",
         0,
         false,
         false,
         "A\rA",
         {{22, 20, red}, {22, 34, paper}, {22, 40, red}, {22, 55, red}},
         false,
         [](w::EditText& e) { e.leading = static_cast<std::int16_t>(px(10)); }},
        // A password shows one asterisk per character: the font's "*" is
        // the lower half of the em (10 px high, y 17.6..27.6).
        {"password",
         0,
         false,
         false,
         "AA",
         {{22, 24, red}, {22, 13, paper}, {42, 24, red}, {42, 13, paper}, {62, 24, paper}},
         false,
         [](w::EditText& e) { e.password = true; }},
        // The text colour's alpha blends the glyphs with what lies below.
        {"half-transparent text",
         0,
         false,
         false,
         "A",
         {{22, 20, {128, 0, 127, 255}}, {42, 20, paper}},
         false,
         [](w::EditText& e) {
             e.color = {255, 0, 0, 128};
         }},
        {"DefineFont3 glyphs",
         0,
         false,
         false,
         "AA A",
         {{22, 20, red}, {42, 20, red}, {60, 20, paper}, {72, 20, red}, {22, 5, paper}},
         false,
         nullptr,
         3},
        // A paragraph's <p align> over the field's (left); the third line
        // (baseline 66.6, cut at the field's bottom 60) is the field's again.
        {"HTML paragraph alignment",
         0,
         false,
         false,
         "<p align=\"right\">AA</p><p align='center'>A</p>A",
         {{198, 20, red}, {22, 20, paper}, {110, 40, red}, {22, 40, paper}, {22, 55, red}},
         true},
        // Written in upper case, spaces around '=', unquoted; justify is
        // drawn as left.
        {"HTML paragraph alignment in other spellings",
         0,
         false,
         false,
         "<P ALIGN = \"RIGHT\">AA</P><p class='x' align=justify>A</p>",
         {{198, 20, red}, {22, 20, paper}, {22, 40, red}, {110, 40, paper}},
         true},
        // A <p> without align is the field's (centred) again.
        {"HTML paragraph without align",
         2,
         false,
         false,
         "<p align='left'>A</p><p>A</p>",
         {{22, 20, red}, {110, 20, paper}, {110, 40, red}, {22, 40, paper}},
         true},
    };
    w::GlyphDef space;
    space.outline = w::ShapeBuilder(1).glyph();
    space.code = ' ';
    space.advance = 512;
    w::GlyphDef asterisk;
    {
        w::ShapeBuilder g(1);
        g.setFill1(1);
        g.rectangle(0, -512, 1024, 512);
        asterisk = {g.glyph(), '*', 1024};
    }
    w::GlyphDef space3 = space;
    space3.advance = 512 * 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(9, w::setBackground({0, 0, 255, 255}));
        if (c.fontVersion == 3) {
            t.add(75, w::defineFont2(1, 3, "Squares", {squareGlyph(20480), space3}));
        } else {
            t.add(48, w::defineFont2(1, 2, "Squares", {squareGlyph(1024), space, asterisk}));
        }
        w::EditText e;
        e.id = 2;
        e.bounds = {0, px(200), 0, px(50)};
        e.font = 1;
        e.height = static_cast<std::uint16_t>(px(20));
        e.color = {255, 0, 0, 255};
        e.align = c.align;
        e.multiline = true;
        e.wordWrap = c.wrap;
        e.border = c.border;
        e.html = c.html;
        e.text = c.text;
        e.useOutlines = true;
        if (c.more) c.more(e);
        t.add(37, w::defineEditText(e));
        place(t, 2, 1, w::Matrix::translate(px(10), px(10)));
        expectProbes(flatten(t, 220, 70), c.probes);
    }
}

// ---------------------------------------------------------------------------
// Text under its placement: a colour transform tints each glyph's colour,
// a scaled sprite or the text's own matrix scales the glyphs, each record
// draws with its own font.

TEST(FlattenProbes, TextUnderItsPlacement) {
    enum Holder { Stage, ScaledSprite, OwnMatrix };
    struct Case {
        const char* what;
        bool field;  // a text field instead of static text
        Holder holder;
        bool tinted;
        std::uint8_t alpha;
        std::vector<Probe> probes;
    };
    // A red "A" 10 px square from (10,10) (static text: baseline y 20; the
    // field at (8,8) with a 10 px font, ascent 7.8: its baseline y 17.8,
    // the glyph at 10..20 x 7.8..17.8). The tint halves red, adds 100 to
    // green and halves alpha: (127,100,0) at half alpha over white.
    const Px tinted = {191, 178, 128, 255};
    const std::vector<Case> cases = {
        {"static text tinted", false, Stage, true, 255, {{15, 15, tinted}, {22, 15, kWhite}}},
        {"static text with alpha, tinted",
         false,
         Stage,
         true,
         128,
         {{15, 15, {223, 216, 191, 255}}}},
        {"static text in a sprite scaled 2",
         false,
         ScaledSprite,
         false,
         255,
         {{22, 22, kRed}, {38, 38, kRed}, {18, 30, kWhite}, {42, 30, kWhite}}},
        {"static text by its own matrix scaled 2",
         false,
         OwnMatrix,
         false,
         255,
         {{22, 22, kRed}, {38, 38, kRed}, {18, 30, kWhite}, {42, 30, kWhite}}},
        {"text field tinted", true, Stage, true, 255, {{15, 12, tinted}, {22, 12, kWhite}}},
        {"text field in a sprite scaled 2",
         true,
         ScaledSprite,
         false,
         255,
         {{22, 18, kRed}, {38, 33, kRed}, {18, 25, kWhite}, {42, 25, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(9, w::setBackground({255, 255, 255, 255}));
        t.add(48, w::defineFont2(1, 2, "Squares", {squareGlyph(1024)}));
        const w::Color red = {255, 0, 0, c.alpha};
        if (c.field) {
            w::EditText e;
            e.id = 2;
            e.bounds = {0, px(40), 0, px(20)};
            e.font = 1;
            e.height = static_cast<std::uint16_t>(px(10));
            e.color = red;
            e.align = 0;
            e.text = "A";
            e.useOutlines = true;
            t.add(37, w::defineEditText(e));
        } else {
            w::TextRun r;
            r.font = 1;
            r.height = px(10);
            r.hasColor = true;
            r.color = red;
            r.hasX = r.hasY = true;
            r.x = px(10);
            r.y = px(20);
            r.glyphs = {{0, px(10)}};
            t.add(33,
                  w::defineText(2, 2, {0, px(40), 0, px(40)},
                                c.holder == OwnMatrix ? w::Matrix::scale(2, 2) : w::Matrix{}, {r}));
        }
        const w::Matrix at = c.field ? w::Matrix::translate(px(8), px(8)) : w::Matrix{};
        w::ColorTransform tint;
        tint.multR = 128;
        tint.addG = 100;
        tint.multA = 128;
        if (c.holder == ScaledSprite) {
            w::TagList inner;
            place(inner, 2, 1, at);
            inner.showFrame();
            t.add(39, w::defineSprite(3, 1, inner));
            place(t, 3, 1, w::Matrix::scale(2, 2), "", 0, c.tinted ? &tint : nullptr);
        } else {
            place(t, 2, 1, at, "", 0, c.tinted ? &tint : nullptr);
        }
        expectProbes(flatten(t), c.probes);
    }
}

TEST(FlattenProbes, EachTextRecordDrawsWithItsOwnFont) {
    // Font 1: a square glyph; font 2 (DefineFont3, em 20480): the lower
    // half of the em. One DefineText: a record of font 1 at (10,30), then
    // one of font 2 going on at x 30 and keeping the height and colour.
    w::TagList t;
    t.add(9, w::setBackground({255, 255, 255, 255}));
    t.add(48, w::defineFont2(1, 2, "Squares", {squareGlyph(1024)}));
    w::ShapeBuilder half(1);
    half.setFill1(1);
    half.rectangle(0, -10240, 20480, 10240);
    t.add(75, w::defineFont2(2, 3, "Halves", {{half.glyph(), 'a', 20480}}));
    w::TextRun a;
    a.font = 1;
    a.height = px(20);
    a.hasColor = true;
    a.color = {0, 0, 255, 255};
    a.hasX = a.hasY = true;
    a.x = px(10);
    a.y = px(30);
    a.glyphs = {{0, px(20)}};
    w::TextRun b;
    b.font = 2;
    b.height = px(20);
    b.glyphs = {{0, px(20)}};
    t.add(11, w::defineText(3, 1, {0, px(100), 0, px(100)}, {}, {a, b}));
    place(t, 3, 1);
    expectProbes(
        flatten(t),
        {{20, 14, kBlue}, {20, 26, kBlue}, {40, 14, kWhite}, {40, 26, kBlue}, {52, 26, kWhite}});
}

// ---------------------------------------------------------------------------
// A morph shape shows the ratio of its own placement: each of two
// placements its own, a move that changes only the ratio, the first frame
// of a sprite that changes it later, none given (ratio 0).

TEST(FlattenProbes, MorphShapesAtEachPlacementsRatio) {
    enum Kind { TwoPlacements, MovedToAnotherRatio, SpriteChangesItLater, NoRatio, Tinted };
    struct Case {
        const char* what;
        Kind kind;
        std::vector<Probe> probes;
    };
    // A square (10,10)-(30,30) red becoming (60,60)-(80,80) blue: at ratio
    // 32768 it is (35,35)-(55,55) and (128,0,127).
    const Px purple = {128, 0, 127, 255};
    const std::vector<Case> cases = {
        {"ratios 0 and 65535 at two depths",
         TwoPlacements,
         {{20, 20, kRed}, {70, 70, kBlue}, {45, 45, kClear}}},
        {"moved to ratio 32768 in the same frame",
         MovedToAnotherRatio,
         {{45, 45, purple}, {20, 20, kClear}, {70, 70, kClear}}},
        {"a sprite's first frame at 32768, its second at 65535",
         SpriteChangesItLater,
         {{45, 45, purple}, {70, 70, kClear}}},
        {"no ratio", NoRatio, {{20, 20, kRed}, {45, 45, kClear}}},
        // The tint halves red and adds 100 to green: at 32768 (64,100,127).
        {"tinted at 32768", Tinted, {{45, 45, {64, 100, 127, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder start(3), end(3);
        start.solidFill({});
        end.solidFill({});
        start.setFill1(1);
        start.rectangle(px(10), px(10), px(20), px(20));
        end.rectangle(px(60), px(60), px(20), px(20));
        w::MorphFill square;
        square.start = {255, 0, 0, 255};
        square.end = {0, 0, 255, 255};
        w::TagList t;
        t.add(46, w::defineMorphShape(1, 1, {0, px(100), 0, px(100)}, {0, px(100), 0, px(100)},
                                      {square}, {}, start, end));
        w::Place p;
        p.character = 1;
        p.depth = 1;
        switch (c.kind) {
            case TwoPlacements:
                p.ratio = 0;
                placeObject(t, p);
                p.depth = 2;
                p.ratio = 65535;
                placeObject(t, p);
                break;
            case MovedToAnotherRatio: {
                p.ratio = 0;
                placeObject(t, p);
                w::Place move;
                move.depth = 1;
                move.move = true;
                move.hasMatrix = false;
                move.ratio = 32768;
                placeObject(t, move);
                break;
            }
            case SpriteChangesItLater: {
                w::TagList inner;
                p.ratio = 32768;
                placeObject(inner, p);
                inner.showFrame();
                w::Place move;
                move.depth = 1;
                move.move = true;
                move.hasMatrix = false;
                move.ratio = 65535;
                placeObject(inner, move);
                inner.showFrame();
                t.add(39, w::defineSprite(2, 2, inner));
                place(t, 2, 1);
                break;
            }
            case NoRatio: placeObject(t, p); break;
            case Tinted:
                p.ratio = 32768;
                p.hasColorTransform = true;
                p.colorTransform.multR = 128;
                p.colorTransform.addG = 100;
                placeObject(t, p);
                break;
        }
        expectProbes(flatten(t), c.probes);
    }
}

TEST(FlattenProbes, MorphGradientStopsAndEdgesOfEitherKind) {
    // Fill 1: a band y 80..100 over x 0..100 with a linear gradient over
    // x 10..90, red, green and blue, its middle stop moving from ratio 64
    // to 192: at ratio 32768 green lies at ratio 128, x 50.
    // Fill 2: the square (20,40)-(80,75) whose top edge, straight at the
    // start, is a curve through (50,10) at the end (control (50,-20)): at
    // ratio 32768 the control is (50,10), the edge's middle at y 25.
    struct Case {
        int ratio;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {0, {{30, 90, {0, 255, 0, 255}, 8}, {50, 42, kRed}, {50, 37, kClear}}},
        {32768, {{50, 90, {0, 255, 0, 255}, 8}, {50, 30, kRed}, {50, 22, kClear}}},
        {65535, {{70, 90, {0, 255, 0, 255}, 8}, {50, 14, kRed}, {50, 7, kClear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ratio " + std::to_string(c.ratio));
        w::ShapeBuilder start(3), end(3);
        for (w::ShapeBuilder* b : {&start, &end}) {
            b->solidFill({});
            b->solidFill({});
        }
        start.setFill1(1);
        start.rectangle(0, px(80), px(100), px(20));
        end.rectangle(0, px(80), px(100), px(20));
        start.setFill1(2);
        start.moveTo(px(20), px(40));
        start.lineTo(px(80), px(40));
        start.lineTo(px(80), px(75));
        start.lineTo(px(20), px(75));
        start.lineTo(px(20), px(40));
        end.moveTo(px(20), px(40));
        end.curveTo(px(50), px(-20), px(80), px(40));
        end.lineTo(px(80), px(75));
        end.lineTo(px(20), px(75));
        end.lineTo(px(20), px(40));
        w::MorphFill band;
        band.kind = 0x10;
        const double k = px(80) / 32768.0;
        band.startMatrix = band.endMatrix = {k, 0, 0, k, px(50), px(90)};
        band.startStops = {{0, {255, 0, 0, 255}}, {64, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}};
        band.endStops = {{0, {255, 0, 0, 255}}, {192, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}};
        w::MorphFill square;
        square.start = square.end = {255, 0, 0, 255};
        w::TagList t;
        t.add(46,
              w::defineMorphShape(1, 1, {0, px(100), 0, px(100)}, {0, px(100), px(-20), px(100)},
                                  {band, square}, {}, start, end));
        w::Place p;
        p.character = 1;
        p.depth = 1;
        p.ratio = c.ratio;
        placeObject(t, p);
        expectProbes(flatten(t), c.probes);
    }
}

TEST(FlattenProbes, MorphBitmapFillsAndLineCaps) {
    // Fill: a bitmap of two texels, red and green, clipped, over y 0..40:
    // its texels 50 px wide at the start and 25 px at the end, so the red
    // ends at x 50, 37.5 at ratio 32768, 25. Line: y 70 from x 20 to 80,
    // 10 px wide becoming 20, DefineMorphShape2's caps none at the start and
    // square at the end (DefineMorphShape's lines have round caps).
    struct Case {
        int version, ratio;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {2,
         0,
         {{45, 20, kRed}, {55, 20, kGreen}, {17, 70, kClear}, {83, 70, kBlack}, {50, 78, kClear}}},
        {2, 32768, {{35, 20, kRed}, {40, 20, kGreen}, {45, 20, kGreen}, {86, 70, kBlack}}},
        {2,
         65535,
         {{22, 20, kRed},
          {28, 20, kGreen},
          {17, 70, kClear},
          {88, 70, kBlack},
          {50, 78, kBlack},
          {50, 82, kClear}}},
        {1, 0, {{45, 20, kRed}, {17, 70, kBlack}, {83, 70, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("DefineMorphShape" + std::string(c.version == 2 ? "2" : "") + " at ratio " +
                     std::to_string(c.ratio));
        w::TagList t;
        t.add(36, w::defineBitsLossless32(5, 2, 1, {255, 0, 0, 255, 0, 255, 0, 255}, true));
        w::ShapeBuilder start(3), end(3);
        for (w::ShapeBuilder* b : {&start, &end}) {
            b->solidFill({});
            b->lineStyle(20, {});
        }
        start.setFill1(1);
        start.rectangle(0, 0, px(100), px(40));
        end.rectangle(0, 0, px(100), px(40));
        start.setFill1(0);
        start.setLine(1);
        start.moveTo(px(20), px(70));
        start.lineTo(px(80), px(70));
        end.moveTo(px(20), px(70));
        end.lineTo(px(80), px(70));
        w::MorphFill texels;
        texels.kind = 0x43;
        texels.bitmapId = 5;
        texels.startMatrix = w::Matrix::scale(1000, 2000);
        texels.endMatrix = w::Matrix::scale(500, 2000);
        w::MorphLine line;
        line.startWidth = px(10);
        line.endWidth = px(20);
        line.start = line.end = {0, 0, 0, 255};
        line.startCap = 1;
        line.endCap = 2;
        t.add(c.version == 1 ? 46 : 84,
              w::defineMorphShape(1, c.version, {0, px(100), 0, px(100)}, {0, px(100), 0, px(100)},
                                  {texels}, {line}, start, end));
        w::Place p;
        p.character = 1;
        p.depth = 1;
        p.ratio = c.ratio;
        placeObject(t, p);
        expectProbes(flatten(t), c.probes);
    }
}

// ---------------------------------------------------------------------------
// A button's records: each placed by its own matrix and colour transform
// (DefineButton2), with its own filters and blend mode, in the order of
// their depths; the button's placement transforms them all.

TEST(FlattenProbes, ButtonRecordsAsTheirFlagsSay) {
    enum Kind {
        RecordTint,
        RecordColourMatrix,
        RecordMultiply,
        DepthOrder,
        PlacedTintedAndScaled,
        SpriteRecord,
        Version1Records
    };
    struct Case {
        const char* what;
        Kind kind;
        std::vector<Probe> probes;
    };
    // The record: a red square 20 x 20 at (0,0) of the button, the button
    // at (30,30); for the blend, a backdrop (200,100,50) over the stage.
    const std::vector<Case> cases = {
        // Red halved, 100 added to green.
        {"a DefineButton2 record's colour transform", RecordTint, {{40, 40, {127, 100, 0, 255}}}},
        // A colour matrix filter that swaps red and blue.
        {"a record's filter", RecordColourMatrix, {{40, 40, kBlue}, {25, 40, kClear}}},
        // (128,128,128) multiplied with the backdrop (200,100,50).
        {"a record's blend mode",
         RecordMultiply,
         {{40, 40, {100, 50, 25, 255}}, {40, 60, {200, 100, 50, 255}}}},
        // The record of depth 2 (green) over the one of depth 1 (red),
        // though written first.
        {"records in the order of their depths", DepthOrder, {{40, 40, kGreen}, {55, 55, kRed}}},
        // Placed scaled 2 with the tint: (30,30)-(70,70).
        {"a button placed scaled and tinted",
         PlacedTintedAndScaled,
         {{35, 35, {127, 100, 0, 255}}, {65, 65, {127, 100, 0, 255}}, {75, 50, kClear}}},
        {"a sprite as a record's character", SpriteRecord, {{40, 40, kRed}, {25, 40, kClear}}},
        {"DefineButton records with their matrices",
         Version1Records,
         {{45, 45, kRed}, {35, 35, kClear}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 20, 20));
        t.add(32, rectShape(2, {0, 255, 0, 255}, 0, 0, 20, 20));
        t.add(32, rectShape(3, {128, 128, 128, 255}, 0, 0, 20, 20));
        t.add(32, rectShape(5, {200, 100, 50, 255}, 0, 0, 100, 100));
        w::ButtonRecord r;
        r.up = r.over = r.down = r.hit = true;
        r.character = 1;
        std::vector<w::ButtonRecord> records;
        int version = 2;
        w::Matrix placed = w::Matrix::translate(px(30), px(30));
        w::ColorTransform tint;
        tint.multR = 128;
        tint.addG = 100;
        const w::ColorTransform* placedTint = nullptr;
        bool backdrop = false;
        switch (c.kind) {
            case RecordTint:
                r.colorTransform = tint;
                records = {r};
                break;
            case RecordColourMatrix:
                r.filters = {w::colorMatrixFilter(
                    {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0})};
                records = {r};
                break;
            case RecordMultiply:
                backdrop = true;
                r.character = 3;
                r.blendMode = 3;  // multiply
                records = {r};
                break;
            case DepthOrder: {
                w::ButtonRecord top = r;
                top.character = 2;
                top.depth = 2;
                r.matrix = w::Matrix::translate(px(10), px(10));
                records = {top, r};
                break;
            }
            case PlacedTintedAndScaled:
                records = {r};
                placed = w::Matrix::scale(2, 2, px(30), px(30));
                placedTint = &tint;
                break;
            case SpriteRecord: {
                w::TagList inner;
                place(inner, 1, 1);
                inner.showFrame();
                t.add(39, w::defineSprite(6, 1, inner));
                r.character = 6;
                records = {r};
                break;
            }
            case Version1Records:
                version = 1;
                r.matrix = w::Matrix::translate(px(10), px(10));
                records = {r};
                break;
        }
        if (backdrop) place(t, 5, 1, w::Matrix::translate(0, 0));
        t.add(version == 1 ? 7 : 34, w::defineButton(4, version, records));
        place(t, 4, 2, placed, "", 0, placedTint);
        expectProbes(flatten(t), c.probes);
    }
}

// ---------------------------------------------------------------------------
// Colour transforms on what is not a solid colour: each gradient stop and
// each texel is transformed; DefineButtonCxform tints a DefineButton's
// characters.

TEST(FlattenProbes, ColourTransformsOfGradientsBitmapsAndButtons) {
    enum Kind {
        Gradient,
        Bitmap,
        JpegWithAlpha,
        Button,
        Button2,       // the transform in DefineButton2's record
        PlaceObject1,  // the transform without alpha in a PlaceObject
    };
    struct Case {
        const char* what;
        Kind kind;
        std::vector<Probe> probes;
    };
    // The transform: red halved, 100 added to green. Over white.
    const std::vector<Case> cases = {
        // Red to blue over x 10..90: at its ends (127,100,0) and (0,100,255).
        {"linear gradient",
         Gradient,
         {{5, 50, {127, 100, 0, 255}, 8}, {95, 50, {0, 100, 255, 255}, 8}}},
        {"bitmap", Bitmap, {{30, 50, {127, 100, 0, 255}}, {70, 50, {0, 255, 0, 255}}}},
        // JPEG colours with an alpha plane of 128 (left) and 255 (right): the
        // transform acts on the straight colour, then it is blended.
        {"JPEG with alpha",
         JpegWithAlpha,
         {{30, 50, {191, 177, 127, 255}, 8}, {70, 50, {127, 100, 0, 255}, 8}}},
        {"button", Button, {{50, 50, {127, 100, 0, 255}}, {5, 5, kWhite}}},
        {"button record", Button2, {{50, 50, {127, 100, 0, 255}}, {5, 5, kWhite}}},
        {"PlaceObject", PlaceObject1, {{50, 50, {127, 100, 0, 255}}, {5, 5, kWhite}}},
    };
    w::ColorTransform tint;
    tint.multR = 128;
    tint.addG = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(9, w::setBackground({255, 255, 255, 255}));
        w::ShapeBuilder s(3);
        switch (c.kind) {
            case Gradient: {
                const double k = px(80) / 32768.0;
                s.setFill1(s.gradientFill(0x10, {k, 0, 0, k, px(50), px(50)},
                                          {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}));
                break;
            }
            case Bitmap:
                // Two texels, red and green, 50 px each.
                t.add(20,
                      w::defineBitsLossless32(5, 2, 1, {255, 0, 0, 255, 0, 255, 0, 255}, false));
                s.setFill1(s.bitmapFill(0x43, 5, w::Matrix::scale(1000, 2000)));
                break;
            case JpegWithAlpha: {
                w::Bytes rgb;
                for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {255, 0, 0});
                w::Bytes alpha;
                for (int i = 0; i < 16 * 16; ++i) alpha.push_back(i % 16 < 8 ? 128 : 255);
                t.add(35, w::defineBitsJpeg3(5, w::encodeJpeg(16, 16, rgb), alpha));
                s.setFill1(s.bitmapFill(0x43, 5, w::Matrix::scale(125, 125)));
                break;
            }
            case Button:
            case Button2:
            case PlaceObject1: s.setFill1(s.solidFill({255, 0, 0, 255})); break;
        }
        if (c.kind == Button || c.kind == Button2 || c.kind == PlaceObject1) {
            s.rectangle(px(20), px(20), px(60), px(60));
        } else {
            s.rectangle(0, 0, px(100), px(100));
        }
        t.add(32, s.defineShape(1, {0, px(100), 0, px(100)}));
        if (c.kind == Button) {
            w::ButtonRecord r;
            r.up = r.over = r.down = r.hit = true;
            r.character = 1;
            t.add(7, w::defineButton(2, 1, {r}));
            w::BitWriter cxform;
            cxform.u16(2);
            w::writeColorTransform(cxform, tint, false);
            t.add(23, cxform.data());
            place(t, 2, 1);
        } else if (c.kind == Button2) {
            w::ButtonRecord r;
            r.up = r.over = r.down = r.hit = true;
            r.character = 1;
            r.colorTransform = tint;
            t.add(34, w::defineButton(2, 2, {r}));
            place(t, 2, 1);
        } else if (c.kind == PlaceObject1) {
            t.add(4, w::placeObject1(1, 1, {}, &tint));
        } else {
            place(t, 1, 1, {}, "", 0, &tint);
        }
        expectProbes(flatten(t), c.probes);
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Blending with what lies below copies the backdrop: a movie of thousands of
// such objects inside one layer stays bounded (each copy of a layer being
// recorded replays what it holds so far: 3000 masked multiplies took 67 s
// before the copies were bounded, both cases take half a second now).

TEST(FlattenProbes, ManyBlendsWithWhatLiesBelowStayBounded) {
    struct Case {
        const char* what;
        int mode;     // of each object
        bool masked;  // each object under a mask of its own
    };
    const Case cases[] = {
        {"masked multiplies in a layer", 3, true},
        {"subtracts in a layer", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, {200, 100, 50, 255}, 0, 0, 100, 100));
        t.add(32, rectShape(2, {10, 20, 30, 255}, 0, 0, 100, 100));
        w::TagList inner;
        place(inner, 1, 1);
        constexpr int kObjects = 3000;
        std::uint16_t depth = 2;
        for (int i = 0; i < kObjects; ++i) {
            if (c.masked) {
                place(inner, 1, depth, {}, "", static_cast<std::uint16_t>(depth + 1));
                ++depth;
            }
            w::Place p;
            p.character = 2;
            p.depth = depth++;
            p.blendMode = c.mode;
            placeObject(inner, p);
        }
        inner.showFrame();
        t.add(39, w::defineSprite(3, 1, inner));
        w::Place sprite;
        sprite.character = 3;
        sprite.depth = 1;
        sprite.blendMode = 2;
        placeObject(t, sprite);
        t.showFrame();
        const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::Zlib);
        const auto start = std::chrono::steady_clock::now();
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        const swf::SwfImage img = swf::renderFrame(movie, 0, 1, true);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(img.width, 100);
        EXPECT_LT(took, 20.0);
    }
}

}  // namespace
