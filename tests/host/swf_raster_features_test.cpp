// What a flattened frame shows of the format's drawing rules, probed at
// points inside regions (never on anti-aliased edges): fill rules, strokes
// (style groups, joins, caps, closed outlines, filled strokes, scale flags,
// hairlines), blend modes; and shapes of a million edges drawn or refused
// in bounded time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "flatten_probes.h"
#include "scene_import.h"
#include "swf_error.h"
#include "swf_movie.h"
#include "swf_raster.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
using swftest::at;
using swftest::expectProbes;
using swftest::flatten;
using swftest::near;
using swftest::place;
using swftest::Probe;
using swftest::Px;
using swftest::px;
using swftest::rectShape;

// Reads and flattens a 100 x 100 movie: drawn when `error` is empty, else
// refused with a message holding it; either within `seconds`.
void expectDrawnOrRefused(const w::Bytes& file, const char* error, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    std::string got;
    try {
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        EXPECT_EQ(swf::renderFrame(movie, 0, 1, true).width, 100);
    } catch (const swf::SwfError& e) {
        got = e.what();
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (*error == '\0') {
        EXPECT_EQ(got, "");
    } else {
        EXPECT_NE(got.find(error), std::string::npos) << got;
    }
    EXPECT_LT(took, seconds);
}

const Px kClear = {0, 0, 0, 0};
const Px kBlack = {0, 0, 0, 255};
const Px kRed = {255, 0, 0, 255};
const Px kGreen = {0, 255, 0, 255};
const Px kBlue = {0, 0, 255, 255};
const w::Color kGreenColor = {0, 255, 0, 255};
const w::Color kBlackColor = {0, 0, 0, 255};

// ---------------------------------------------------------------------------
// Fill rule

TEST(SwfDrawing, FillsEvenOddUnlessDefineShape4AsksForWinding) {
    // A pentagram drawn as one outline, and two squares wound the same way:
    // even-odd leaves the star's centre and the inner square empty.
    struct Case {
        const char* what;
        int version;
        bool winding;
        Px centre;
    };
    const Case cases[] = {
        {"DefineShape3: even-odd", 3, false, kClear},
        {"DefineShape4 without the flag: even-odd", 4, false, kClear},
        {"DefineShape4 with the winding flag: non-zero", 4, true, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        w::ShapeBuilder star(c.version);
        star.setNonZeroWinding(c.winding);
        star.setFill1(star.solidFill({255, 0, 0, 255}));
        const int order[] = {0, 2, 4, 1, 3, 0};
        for (int k = 0; k < 6; ++k) {
            const double a = (-90 + 72 * order[k]) * 3.14159265358979 / 180;
            const auto x = static_cast<std::int32_t>(std::lround((50 + 40 * std::cos(a)) * 20));
            const auto y = static_cast<std::int32_t>(std::lround((50 + 40 * std::sin(a)) * 20));
            if (k == 0) {
                star.moveTo(x, y);
            } else {
                star.lineTo(x, y);
            }
        }
        t.add(c.version == 4 ? 83 : 32, star.defineShape(1, {px(10), px(90), px(10), px(90)}));
        w::ShapeBuilder squares(c.version);
        squares.setNonZeroWinding(c.winding);
        squares.setFill1(squares.solidFill({255, 0, 0, 255}));
        squares.rectangle(px(110), px(10), px(80), px(80));
        squares.rectangle(px(130), px(30), px(40), px(40));
        t.add(c.version == 4 ? 83 : 32, squares.defineShape(2, {px(110), px(190), px(10), px(90)}));
        place(t, 1, 1);
        place(t, 2, 2);
        const swf::SwfImage img = flatten(t, 200, 100);
        expectProbes(img, {{50, 50, c.centre},
                           {50, 17, kRed},  // the star's top arm
                           {150, 50, c.centre},
                           {120, 50, kRed}});
    }
}

// ---------------------------------------------------------------------------
// Strokes

TEST(SwfDrawing, DrawsEachStyleGroupAboveTheOneBefore) {
    // Group 1: a 10 px blue line across; group 2: a green square over its
    // middle. The line of group 1 lies under the fill of group 2.
    w::ShapeBuilder s(3);
    s.setLine(s.lineStyle(px(10), {0, 0, 255, 255}));
    s.moveTo(px(10), px(50));
    s.lineTo(px(90), px(50));
    s.newStyles();
    s.setFill1(s.solidFill({0, 255, 0, 255}));
    s.rectangle(px(40), px(30), px(20), px(40));
    // And within one group: fills first, lines above them.
    s.setLine(s.lineStyle(px(4), {255, 0, 0, 255}));
    s.moveTo(px(50), px(20));
    s.lineTo(px(50), px(80));
    w::TagList t;
    t.add(32, s.defineShape(1, {0, px(100), 0, px(100)}));
    place(t, 1, 1);
    expectProbes(flatten(t), {{20, 50, kBlue}, {45, 50, kGreen}, {50, 40, kRed}});
}

TEST(SwfDrawing, JoinsCapsAndClosedOutlines) {
    // A square outline 20 px wide around (30,30)-(70,70), starting and
    // ending at its top-left corner: a closed outline is joined there; at
    // (22,22) only a miter reaches, at (26,26) every join does.
    struct JoinCase {
        const char* what;
        int join;  // 0 round, 1 bevel, 2 miter
        double miterLimit;
        bool noClose;
        Px corner;  // at (22,22)
        Px inside;  // at (26,26)
    };
    const JoinCase joins[] = {
        {"miter", 2, 3, false, kBlack, kBlack},
        {"miter beyond its limit: bevelled", 2, 1, false, kClear, kBlack},
        {"round", 0, 3, false, kClear, kBlack},
        {"bevel", 1, 3, false, kClear, kBlack},
        // Left open, the start and the end get their (flat) caps instead.
        {"miter, no close", 2, 3, true, kClear, kClear},
    };
    for (const JoinCase& c : joins) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder s(4);
        s.setLine(s.lineStyle2(px(20), {0, 0, 0, 255}, 1, c.join, 1, c.miterLimit, c.noClose));
        s.rectangle(px(30), px(30), px(40), px(40));
        w::TagList t;
        t.add(83, s.defineShape(1, {px(20), px(80), px(20), px(80)}));
        place(t, 1, 1);
        const swf::SwfImage img = flatten(t);
        // The far corner is always joined; the near one only when closed.
        expectProbes(img, {{22, 22, c.corner}, {26, 26, c.inside}, {50, 25, kBlack}});
        const bool miter = c.join == 2 && c.miterLimit > 1.5;
        expectProbes(img, {{77, 77, miter ? kBlack : kClear}});
    }
    // An open line from x 30 to 70, 20 px wide: its start cap at x 20..30,
    // its end cap at x 70..80; the corners of a cap tell round from square.
    struct CapCase {
        const char* what;
        int start, end;  // 0 round, 1 none, 2 square
        Px beforeStart, startCorner, afterEnd, endCorner;
    };
    const CapCase caps[] = {
        {"round", 0, 0, kBlack, kClear, kBlack, kClear},
        {"none", 1, 1, kClear, kClear, kClear, kClear},
        {"square", 2, 2, kBlack, kBlack, kBlack, kBlack},
        {"none at the start, square at the end", 1, 2, kClear, kClear, kBlack, kBlack},
        {"round at the start, none at the end", 0, 1, kBlack, kClear, kClear, kClear},
    };
    for (const CapCase& c : caps) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder s(4);
        s.setLine(s.lineStyle2(px(20), {0, 0, 0, 255}, c.start, 0, c.end));
        s.moveTo(px(30), px(50));
        s.lineTo(px(70), px(50));
        w::TagList t;
        t.add(83, s.defineShape(1, {px(20), px(80), px(40), px(60)}));
        place(t, 1, 1);
        expectProbes(flatten(t), {{50, 50, kBlack},
                                  {24, 50, c.beforeStart},
                                  {21, 58, c.startCorner},
                                  {75, 50, c.afterEnd},
                                  {78, 58, c.endCorner}});
    }
}

TEST(SwfDrawing, StrokesFilledWithGradientsAndBitmaps) {
    // A linear gradient red to blue across the stage, and a one-texel green
    // bitmap, as the fills of 10 px lines.
    w::TagList t;
    t.add(36, w::defineBitsLossless32(9, 1, 1, {0, 255, 0, 255}, true));
    w::ShapeBuilder s(4);
    const double k = px(80) / 32768.0;
    const int gradient = s.gradientFill(0x10, {k, 0, 0, k, px(50), px(20)},
                                        {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}});
    const int texel = s.bitmapFill(0x40, 9, w::Matrix::scale(20, 20));
    s.setLine(s.lineStyle2(px(10), {0, 0, 0, 255}, 1, 0, 1, 3, false, gradient));
    s.moveTo(px(10), px(20));
    s.lineTo(px(90), px(20));
    s.setLine(s.lineStyle2(px(10), {0, 0, 0, 255}, 1, 0, 1, 3, false, texel));
    s.moveTo(px(10), px(60));
    s.lineTo(px(90), px(60));
    t.add(83, s.defineShape(1, {0, px(100), 0, px(100)}));
    place(t, 1, 1);
    const swf::SwfImage img = flatten(t);
    EXPECT_TRUE(near(at(img, 50, 20), {128, 0, 127, 255}, 8));
    EXPECT_TRUE(near(at(img, 14, 20), {242, 0, 13, 255}, 8));
    EXPECT_TRUE(near(at(img, 50, 60), kGreen));
}

TEST(SwfDrawing, ScaleFlagsAndHairlines) {
    // A horizontal line at y 10 px of the shape, 2 px wide, placed scaled
    // 5x (y 50 on the stage): 10 px thick unless the vertical scale is
    // refused; a hairline is one pixel thick however it is scaled.
    struct Case {
        const char* what;
        std::uint16_t width;
        bool noH, noV;
        double sx, sy;
        Px at3;  // 3 px below the line's middle
    };
    const Case cases[] = {
        {"scaled", px(2), false, false, 5, 5, kBlack},
        {"no vertical scale", px(2), false, true, 5, 5, kClear},
        {"no horizontal scale: the vertical still scales", px(2), true, false, 5, 5, kBlack},
        {"no scale at all", px(2), true, true, 5, 5, kClear},
        {"a hairline stretched vertically", 0, false, false, 5, 10, kClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder s(4);
        s.setLine(s.lineStyle2(c.width, {0, 0, 0, 255}, 1, 0, 1, 3, false, -1, c.noH, c.noV));
        // y = 10 px in the shape (5.05 px for the stretched hairline, so
        // that it covers the stage's row 50 whole).
        const std::int32_t y = c.sy == 10 ? 101 : px(10);
        s.moveTo(px(2), y);
        s.lineTo(px(18), y);
        w::TagList t;
        t.add(83, s.defineShape(1, {0, px(20), 0, px(20)}));
        place(t, 1, 1, w::Matrix::scale(c.sx, c.sy));
        const swf::SwfImage img = flatten(t);
        expectProbes(img, {{50, 50, kBlack}, {50, 53, c.at3}, {50, 60, kClear}});
    }
}

// ---------------------------------------------------------------------------
// Blend modes

TEST(SwfDrawing, BlendModesCompositeTheObjectWithWhatLiesBelow) {
    // Below: (200,100,50) over the whole stage; above: a (100,200,150)
    // square with the blend mode.
    struct Case {
        const char* what;
        int mode;
        Px want;
    };
    const Case cases[] = {
        {"normal", 1, {100, 200, 150, 255}},  {"multiply", 3, {78, 78, 29, 255}},
        {"screen", 4, {222, 222, 171, 255}},  {"lighten", 5, {200, 200, 150, 255}},
        {"darken", 6, {100, 100, 50, 255}},   {"difference", 7, {100, 100, 100, 255}},
        {"add", 8, {255, 255, 200, 255}},     {"invert", 10, {55, 155, 205, 255}},
        {"overlay", 13, {188, 157, 59, 255}}, {"hard light", 14, {157, 188, 86, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, {200, 100, 50, 255}, 0, 0, 100, 100));
        t.add(32, rectShape(2, {100, 200, 150, 255}, 20, 20, 60, 60));
        place(t, 1, 1);
        w::Place p;
        p.character = 2;
        p.depth = 2;
        p.blendMode = c.mode;
        t.add(70, w::placeObject2or3(p));
        expectProbes(flatten(t), {{50, 50, c.want}, {10, 10, {200, 100, 50, 255}}});
    }
}

TEST(SwfDrawing, LayersAlphaAndErase) {
    // A sprite of a red square (x 20..60) under a blue one (x 40..80),
    // placed at half alpha over white: as a layer the overlap shows only
    // the blue; without, the red shows through.
    struct Case {
        const char* what;
        int spriteMode;  // the sprite's placement
        int childMode;   // the blue square's, inside the sprite
        Px overlap;      // at (50,50)
        Px redOnly;      // at (30,50)
        Px blueOnly;     // at (70,50)
    };
    const Case cases[] = {
        {"normal", 1, 1, {128, 64, 191, 255}, {255, 128, 128, 255}, {128, 128, 255, 255}},
        {"layer", 2, 1, {128, 128, 255, 255}, {255, 128, 128, 255}, {128, 128, 255, 255}},
        // Erase cuts the square out of the layer, white shows there.
        {"erase in a layer",
         2,
         12,
         {255, 255, 255, 255},
         {255, 128, 128, 255},
         {255, 255, 255, 255}},
        // Alpha keeps the layer only where the square is.
        {"alpha in a layer",
         2,
         11,
         {255, 128, 128, 255},
         {255, 255, 255, 255},
         {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(9, w::setBackground({255, 255, 255, 255}));
        t.add(32, rectShape(1, {255, 0, 0, 255}, 20, 20, 40, 60));
        t.add(32, rectShape(2, {0, 0, 255, 255}, 40, 20, 40, 60));
        w::TagList inner;
        place(inner, 1, 1);
        w::Place blue;
        blue.character = 2;
        blue.depth = 2;
        blue.blendMode = c.childMode;
        inner.add(70, w::placeObject2or3(blue));
        inner.showFrame();
        t.add(39, w::defineSprite(3, 1, inner));
        w::Place sprite;
        sprite.character = 3;
        sprite.depth = 1;
        sprite.blendMode = c.spriteMode;
        sprite.hasColorTransform = true;
        sprite.colorTransform.multA = 128;
        t.add(70, w::placeObject2or3(sprite));
        expectProbes(flatten(t), {{50, 50, c.overlap}, {30, 50, c.redOnly}, {70, 50, c.blueOnly}});
    }
}

// ---------------------------------------------------------------------------
// Shapes of very many edges

TEST(SwfDrawing, ShapesOfVeryManyEdgesDrawOrAreRefusedInBoundedTime) {
    // Chaining edges into outlines once took time quadratic in the edges (a
    // million of them ran for minutes). A shape beyond the edge limit is
    // refused as it is read; one at the limit is chained and drawn (its
    // edges crowded onto one row of pixels, cairo's worst), and a drawing
    // that places it more often than the budget allows is refused. Each
    // finishes well within 20 s (the slowest took 4.1 s here).
    const int limit = static_cast<int>(swf::kMaxShapeEdges);
    struct Case {
        const char* what;
        int edges;
        int fills;          // styles; the edges take them in turn (up to the 32767
                            // that the 15-bit style indices reach)
        int placements;     // of the shape
        const char* error;  // empty: drawn
    };
    const Case cases[] = {
        {"a million edges of one fill", 1000000, 1, 1, "the shape has more than 131072 edges"},
        {"600,000 edges over 65,535 fill styles", 600000, 65535, 1,
         "the shape has more than 131072 edges"},
        {"the most edges a shape may hold", limit, 1, 1, ""},
        {"as many over 65,535 fill styles", limit, 65535, 1, ""},
        {"placed eight times", limit, 1, 8, ""},
        {"placed nine times", limit, 1, 9, "the drawing holds more than 1048576 shape edges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder s(3);
        for (int f = 0; f < c.fills; ++f) {
            s.solidFill({static_cast<std::uint8_t>(f), 0, 0, 255});
        }
        // A zigzag 1 px tall, back and forth over the stage's width.
        s.setFill1(1);
        s.moveTo(0, 0);
        for (int e = 0; e < c.edges; ++e) {
            if (c.fills > 1) s.setFill1(1 + e % std::min(c.fills, 32767));
            s.lineTo(((e * 7) % 2000), (e % 2) * 20);
        }
        w::TagList t;
        t.add(32, s.defineShape(1, {0, px(100), 0, px(100)}), true);
        for (int p = 0; p < c.placements; ++p) place(t, 1, static_cast<std::uint16_t>(1 + p));
        t.showFrame();
        const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::Zlib);
        expectDrawnOrRefused(file, c.error, 20.0);
    }
}

// ---------------------------------------------------------------------------
// Filters

namespace filters {

// A red square (x and y 40..60) placed with the filters on a transparent
// 100 x 100 stage.
swf::SwfImage filtered(const std::vector<w::Bytes>& list) {
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 40, 40, 20, 20));
    w::Place p;
    p.character = 1;
    p.depth = 1;
    p.filters = list;
    t.add(70, w::placeObject2or3(p));
    return flatten(t);
}

constexpr double kQuarterTurn = 3.14159265358979 / 4;  // 45 degrees: down and right

TEST(SwfDrawing, FiltersAsTheirFlagsSay) {
    const Px black = kBlack;
    struct Case {
        const char* what;
        w::Bytes filter;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // A box of 9 px centred on each pixel: 2 of its 9 columns lie inside
        // the square at x = 37.
        {"blur",
         w::blurFilter(9, 9, 1),
         {{50, 50, kRed}, {37, 50, {57, 0, 0, 57}}, {30, 50, kClear}}},
        // Offset (7,7): the shadow covers 47..67 below the square.
        {"drop shadow",
         w::dropShadowFilter({0, 0, 0, 255}, 2, 2, kQuarterTurn, 10, 1, false, false, false, 1),
         {{50, 50, kRed}, {63, 63, black}, {43, 63, kClear}}},
        {"drop shadow, knocked out",
         w::dropShadowFilter({0, 0, 0, 255}, 2, 2, kQuarterTurn, 10, 1, false, true, false, 1),
         {{50, 50, kClear}, {63, 63, black}}},
        {"drop shadow, object hidden",
         w::dropShadowFilter({0, 0, 0, 255}, 2, 2, kQuarterTurn, 10, 1, false, false, true, 1),
         {{50, 50, black}, {63, 63, black}, {42, 42, kClear}}},
        // Inside, along the top and left edges, where the outside falls.
        {"inner shadow",
         w::dropShadowFilter({0, 0, 0, 255}, 2, 2, kQuarterTurn, 10, 1, true, false, false, 1),
         {{43, 50, black}, {55, 55, kRed}, {63, 63, kClear}}},
        // 2 of a 5 px box inside at x = 39: alpha 102 of green.
        {"glow",
         w::glowFilter({0, 255, 0, 255}, 5, 5, 1, false, false, 1),
         {{50, 50, kRed}, {39, 50, {0, 102, 0, 102}}, {30, 50, kClear}}},
        {"glow at strength 2",
         w::glowFilter({0, 255, 0, 255}, 5, 5, 2, false, false, 1),
         {{39, 50, {0, 204, 0, 204}}}},
        {"glow of strength 0",
         w::glowFilter({0, 255, 0, 255}, 5, 5, 0, false, false, 1),
         {{50, 50, kRed}, {39, 50, kClear}}},
        {"glow, knocked out",
         w::glowFilter({0, 255, 0, 255}, 5, 5, 1, false, true, 1),
         {{50, 50, kClear}, {39, 50, {0, 102, 0, 102}}}},
        // 1 of the box's 5 columns outside at x = 41: a fifth of green over red.
        {"inner glow",
         w::glowFilter({0, 255, 0, 255}, 5, 5, 1, true, false, 1),
         {{50, 50, kRed}, {41, 50, {204, 51, 0, 255}}, {38, 50, kClear}}},
        // Red and blue swapped.
        {"colour matrix",
         w::colorMatrixFilter({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}),
         {{50, 50, kBlue}}},
        {"colour matrix offsets",
         w::colorMatrixFilter({1, 0, 0, 0, 0, 0, 1, 0, 0, 100, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}),
         {{50, 50, {255, 100, 0, 255}}}},
        // A 1 x 1 kernel of one half, the alpha kept.
        {"convolution",
         w::convolutionFilter(1, 1, 1, 0, {0.5f}, {0, 0, 0, 0}, true, true),
         {{50, 50, {128, 0, 0, 255}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectProbes(filtered({c.filter}), c.probes);
    }
}

TEST(SwfDrawing, BlurPassesBevelsAndGradientGlows) {
    // A second pass spreads the blur twice as far.
    const swf::SwfImage once = filtered({w::blurFilter(9, 9, 1)});
    const swf::SwfImage twice = filtered({w::blurFilter(9, 9, 2)});
    EXPECT_EQ(at(once, 33, 50)[3], 0);
    EXPECT_GT(at(twice, 33, 50)[3], 0);
    EXPECT_TRUE(near(at(twice, 50, 50), kRed));
    // An inner bevel lit from the top left: lighter there, darker at the
    // bottom right, the middle as it was.
    const swf::SwfImage bevel = filtered({w::bevelFilter(
        {0, 0, 0, 255}, {255, 255, 255, 255}, 4, 4, kQuarterTurn, 4, 1, true, false, false, 1)});
    EXPECT_TRUE(near(at(bevel, 50, 50), kRed));
    EXPECT_GT(at(bevel, 41, 41)[1], 100);  // white over red
    EXPECT_LT(at(bevel, 58, 58)[0], 160);  // black over red
    EXPECT_EQ(at(bevel, 58, 58)[1], 0);
    EXPECT_EQ(at(bevel, 36, 36)[3], 0);  // nothing outside
    // A gradient glow colours the glow's strength through its gradient:
    // transparent far out, green near.
    const swf::SwfImage glow = filtered({w::gradientFilter(
        4, {{0, {0, 255, 0, 0}}, {255, {0, 255, 0, 255}}}, 5, 5, 0, 0, 1, false, false, false, 1)});
    EXPECT_TRUE(near(at(glow, 39, 50), {0, 102, 0, 102}));
    EXPECT_TRUE(near(at(glow, 30, 50), kClear));
    EXPECT_TRUE(near(at(glow, 50, 50), kRed));
    // Two filters in their order: a blur, then a glow of what it blurred.
    const swf::SwfImage both = filtered(
        {w::blurFilter(4, 4, 1), w::glowFilter({0, 255, 0, 255}, 4, 4, 1, false, true, 1)});
    EXPECT_TRUE(near(at(both, 50, 50), kClear));
    EXPECT_GT(at(both, 38, 50)[1], 0);
}

TEST(SwfDrawing, FiltersAreStagePixelsAtAnyScale) {
    // The glow's reach doubles with the stage drawn at twice the size.
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 40, 40, 20, 20));
    w::Place p;
    p.character = 1;
    p.depth = 1;
    p.filters = {w::glowFilter({0, 255, 0, 255}, 5, 5, 1, false, false, 1)};
    t.add(70, w::placeObject2or3(p));
    t.showFrame();
    const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    auto inkedColumns = [](const swf::SwfImage& img, int y) {
        int n = 0;
        for (int x = 0; x < img.width; ++x) n += at(img, x, y)[3] > 0 ? 1 : 0;
        return n;
    };
    const int once = inkedColumns(swf::renderFrame(movie, 0, 1), 50);
    const int twice = inkedColumns(swf::renderFrame(movie, 0, 2), 100);
    // A box of B px centred on a pixel reaches the square from the pixels
    // whose centres lie less than B / 2 from its edge: 2 columns each side
    // of 5 px, 5 of the 10 px it becomes at twice the size.
    EXPECT_EQ(once, 24);  // 20 px of square, 2 of glow each side
    EXPECT_EQ(twice, 50);
}

TEST(SwfDrawing, FilteredObjectsReachingFarOffTheStageDrawWhatShows) {
    // A glowing bar 40,000 px long, almost all of it off the stage: only
    // what can reach the stage is drawn and filtered (the whole bar is
    // beyond the largest image one drawing may make), on the stage and
    // through a mask between.
    struct Case {
        const char* what;
        bool masked;
    };
    const Case cases[] = {{"on the stage", false}, {"under a mask", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, {255, 0, 0, 255}, -200, 40, 400, 20));
        t.add(32, rectShape(2, {0, 0, 0, 255}, 0, 0, 100, 100));
        if (c.masked) place(t, 2, 1, {}, "", 2);
        w::Place p;
        p.character = 1;
        p.depth = 2;
        p.matrix = w::Matrix::scale(100, 1);  // an edge is at most 3,276 px long
        p.filters = {w::glowFilter({0, 255, 0, 255}, 5, 5, 1, false, false, 1)};
        t.add(70, w::placeObject2or3(p));
        // Pixel 39's box of 5 (37..42) covers 2 rows of the bar, pixel 61's
        // (59..64) 1 row.
        expectProbes(flatten(t), {{50, 50, kRed},
                                  {2, 50, kRed},
                                  {50, 39, {0, 102, 0, 102}},
                                  {97, 61, {0, 51, 0, 51}},
                                  {50, 30, kClear}});
    }
}

TEST(SwfDrawing, HostileFiltersAreCappedOrRefusedQuickly) {
    // The format caps blurs at 255 px and 15 passes: larger values are taken
    // at the caps; where the work would still take too long (or the image
    // would be too large), the drawing is refused with a message instead.
    // Only what can reach the stage is filtered: the glows of the 1000 px
    // square work on the stage and the blur's reach around it.
    struct Case {
        const char* what;
        int side;  // of the square, pixels
        w::Bytes filter;
        const char* error;  // empty: drawn
    };
    const Case cases[] = {
        {"a moderate blur", 200, w::blurFilter(20, 20, 3), ""},
        {"a large glow within the budget", 1000,
         w::glowFilter({0, 255, 0, 255}, 50, 50, 1, false, false, 2), ""},
        {"blur and passes beyond the caps on a small square", 10, w::blurFilter(1000, 1000, 31),
         "exceeds the limit of the work one drawing may take"},
        {"the largest glow on a large square", 1000,
         w::glowFilter({0, 255, 0, 255}, 255, 255, 1, false, false, 15), "exceeds the limit"},
        {"a convolution of 255 x 255", 200,
         w::convolutionFilter(255, 255, 1, 0, std::vector<float>(255 * 255, 0.0f), {}, true, false),
         "exceeds the limit of the work one drawing may take"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, c.side, c.side));
        w::Place p;
        p.character = 1;
        p.depth = 1;
        p.filters = {c.filter};
        t.add(70, w::placeObject2or3(p));
        t.showFrame();
        const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
        expectDrawnOrRefused(file, c.error, 10.0);
    }
}

// The red square of `filtered` drawn by one renderer, and the work its
// filters took.
struct FilterDrawing {
    swf::SwfImage image;
    double work = 0;
};

FilterDrawing drawnWithWork(const std::vector<w::Bytes>& list) {
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 40, 40, 20, 20));
    w::Place p;
    p.character = 1;
    p.depth = 1;
    p.filters = list;
    t.add(70, w::placeObject2or3(p));
    t.showFrame();
    const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    const swf::SwfRenderer renderer(movie);
    FilterDrawing out;
    out.image = swf::rasterize(
        [&](cairo_t* cr) {
            renderer.drawPlacements(cr, swf::placementsOf(movie.timeline.displayList(0)),
                                    swf::SwfMatrix{0.05, 0, 0, 0.05, 0, 0}, {});
        },
        0, 0, 100, 100);
    out.work = renderer.filterWorkDone();
    return out;
}

TEST(SwfDrawing, FiltersThatCannotShowAreNotDrawn) {
    // A shadow, glow or bevel whose effect has no alpha leaves the object as
    // it is, or clears it when knocking it out or hiding it; the filters
    // before one that clears cannot show. Each list draws the pixels of its
    // reference at the reference's work: nothing more is drawn. (The
    // filters left out reach no farther than the reference's, so that the
    // two filter the same layer.)
    const w::Bytes blur = w::blurFilter(9, 9, 3);
    const w::Bytes clearingShadow =
        w::dropShadowFilter({0, 0, 0, 0}, 20, 20, kQuarterTurn, 10, 1, true, true, true, 2);
    // Its colour at ratio 0 shows where there is no alpha to glow from.
    const w::Bytes solidGradientGlow = w::gradientFilter(
        4, {{0, {0, 0, 255, 255}}, {255, {0, 255, 0, 255}}}, 5, 5, 0, 0, 1, false, false, false, 1);
    const w::Bytes swapRedAndBlue =
        w::colorMatrixFilter({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    struct Case {
        const char* what;
        std::vector<w::Bytes> list, reference;
        bool clear;  // nothing drawn
    };
    const Case cases[] = {
        {"a glow of no alpha",
         {blur, w::glowFilter({0, 255, 0, 0}, 1, 1, 1, false, false, 3)},
         {blur},
         false},
        {"an inner shadow of no alpha",
         {w::dropShadowFilter({0, 0, 0, 0}, 1, 1, kQuarterTurn, 0, 1, true, false, false, 2), blur},
         {blur},
         false},
        {"an outer glow of no strength",
         {w::glowFilter(kGreenColor, 1, 1, 0, false, false, 2), blur},
         {blur},
         false},
        {"a bevel of no strength",
         {blur, w::bevelFilter({0, 0, 0, 255}, {255, 255, 255, 255}, 1, 1, kQuarterTurn, 0, 0,
                               false, false, false, 2)},
         {blur},
         false},
        {"a gradient bevel of no alpha",
         {w::gradientFilter(7, {{0, {0, 0, 0, 0}}, {255, {255, 255, 255, 0}}}, 1, 1, kQuarterTurn,
                            0, 1, false, false, true, 2),
          blur},
         {blur},
         false},
        {"a knocked out shadow of no alpha", {blur, clearingShadow}, {}, true},
        {"a hidden object's shadow of no alpha, then a blur",
         {w::glowFilter({0, 255, 0, 0}, 4, 4, 1, false, false, 1),
          w::dropShadowFilter({0, 0, 0, 0}, 4, 4, 0, 0, 1, false, false, true, 1), blur},
         {},
         true},
        {"a gradient glow after a clearing shadow",
         {swapRedAndBlue, clearingShadow, solidGradientGlow},
         {clearingShadow, solidGradientGlow},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FilterDrawing got = drawnWithWork(c.list);
        if (c.clear) {
            EXPECT_EQ(got.image.rgba, std::vector<std::uint8_t>(100 * 100 * 4, 0));
            EXPECT_EQ(got.work, 0);
            continue;
        }
        const FilterDrawing want = drawnWithWork(c.reference);
        EXPECT_GT(got.work, 0);
        EXPECT_EQ(got.work, want.work);
        EXPECT_EQ(got.image.rgba, want.image.rgba);
    }
    // The gradient glow of nothing still shows its colour at ratio 0.
    EXPECT_TRUE(near(at(drawnWithWork({clearingShadow, solidGradientGlow}).image, 50, 50), kBlue));
}

TEST(SwfDrawing, FilterWorkCountsEveryPassOverTheLayer) {
    // A shadow's blur of one pixel (no blur at all) still takes its alpha,
    // moves it, tints and combines it over the whole layer: that is counted,
    // as is each pass and axis of a blur, so that more passes, a second axis
    // or a second filter each cost more.
    const double unblurred = drawnWithWork({w::dropShadowFilter(kBlackColor, 1, 1, kQuarterTurn, 8,
                                                                1, false, false, false, 1)})
                                 .work;
    const double onePass = drawnWithWork({w::dropShadowFilter(kBlackColor, 9, 1, kQuarterTurn, 8, 1,
                                                              false, false, false, 1)})
                               .work;
    const double bothAxes = drawnWithWork({w::dropShadowFilter(kBlackColor, 9, 9, kQuarterTurn, 8,
                                                               1, false, false, false, 1)})
                                .work;
    const double threePasses = drawnWithWork({w::dropShadowFilter(kBlackColor, 9, 9, kQuarterTurn,
                                                                  8, 1, false, false, false, 3)})
                                   .work;
    EXPECT_GT(unblurred, 0);
    EXPECT_GT(onePass, unblurred);
    EXPECT_GT(bothAxes, onePass);
    EXPECT_GT(threePasses, bothAxes);
}

// Sprites 2 ... count + 1, each placing a 100 x 100 px square with `filter`.
swf::SwfMovie spritesWithFilter(int count, const w::Bytes& filter, int side = 100) {
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, side, side));
    for (int i = 0; i < count; ++i) {
        w::TagList sprite;
        w::Place p;
        p.character = 1;
        p.depth = 1;
        p.filters = {filter};
        sprite.add(70, w::placeObject2or3(p));
        sprite.showFrame();
        t.add(39, w::defineSprite(static_cast<std::uint16_t>(2 + i), 1, sprite));
    }
    t.showFrame();
    const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
    return swf::readSwfMovie(file.data(), file.size());
}

TEST(SwfDrawing, TheFiltersOfAllAnImportsDrawingsShareOneLimit) {
    // Each sprite's glow is well within what one drawing may take; together
    // they are past what the import was given, and the movie is refused as
    // it is past the limit of one drawing.
    const w::Bytes glow = w::glowFilter({0, 255, 0, 255}, 9, 9, 1, false, false, 3);
    const swf::SwfMovie one = spritesWithFilter(1, glow);
    const swf::SwfMovie ten = spritesWithFilter(10, glow);
    const double each = yoxi_import::importScene(one, "One", true).filterWork;
    EXPECT_GT(each, 0);
    EXPECT_EQ(yoxi_import::importScene(ten, "Ten", true).filterWork, 10 * each);
    std::string error;
    try {
        yoxi_import::importScene(ten, "Ten", true, 1, 5.5 * each);
    } catch (const swf::SwfError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("exceeds the limit of the work the filters of one movie may take"),
              std::string::npos)
        << error;
}

TEST(SwfDrawing, AClearedObjectFarBeyondItsBoundsIsNotDrawn) {
    // A fuzzed movie's sprite: a gradient bevel of no strength over an
    // 800 px square, then an inner, knocked out and hidden shadow of no alpha
    // whose blur and offset reach 890 px beyond it. Drawn, it filtered
    // 2,580 x 2,580 px to nothing; now nothing of it is drawn.
    const w::Bytes bevel = w::gradientFilter(7, {{0, {255, 0, 0, 0}}, {255, {0, 255, 0, 255}}}, 0,
                                             0, 0, 4, 0, false, false, false, 4);
    const w::Bytes shadow =
        w::dropShadowFilter({0, 0, 0, 0}, 255, 255, kQuarterTurn, 255, 0.03, true, true, true, 5);
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 800, 800));
    w::TagList sprite;
    w::Place p;
    p.character = 1;
    p.depth = 1;
    p.filters = {bevel, shadow};
    sprite.add(70, w::placeObject2or3(p));
    sprite.showFrame();
    t.add(39, w::defineSprite(2, 1, sprite));
    t.showFrame();
    const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "Fuzzed", true);
    EXPECT_EQ(scene.filterWork, 0);
    bool found = false;
    for (const yoxi_import::ImportedSymbol& s : scene.symbols) {
        if (s.id != 2) continue;
        found = true;
        EXPECT_EQ(s.path, "");  // draws nothing
    }
    EXPECT_TRUE(found);
}

}  // namespace filters

// ---------------------------------------------------------------------------
// Morph shapes

TEST(SwfDrawing, MorphShapesAtThePlacementsRatio) {
    // A red square (10..30) with a red-to-red gradient square beside it
    // becomes a blue square (50..90) with a blue gradient; a line below
    // widens from 2 to 10 px.
    struct Case {
        const char* what;
        int version;
        int ratio;
        std::vector<Probe> probes;
    };
    const Px half = {128, 0, 127, 255};
    const std::vector<Case> cases = {
        {"start", 1, 0, {{20, 20, kRed}, {70, 70, kClear}, {50, 92, kClear}, {35, 5, kRed}}},
        {"end", 1, 65535, {{70, 70, kBlue}, {20, 20, kClear}, {50, 92, kBlack}, {75, 5, kBlue}}},
        // Halfway: the square at 30..60, the colours halfway, the line 6 px.
        {"halfway", 1, 32768, {{45, 45, half}, {20, 20, kClear}, {50, 92, kBlack}, {55, 5, half}}},
        {"halfway, DefineMorphShape2", 2, 32768, {{45, 45, half}, {50, 92, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder start(3), end(3);
        for (w::ShapeBuilder* b : {&start, &end}) {
            b->solidFill({});
            b->solidFill({});
            b->lineStyle(20, {});
        }
        start.setFill1(1);
        start.rectangle(px(10), px(10), px(20), px(20));
        end.rectangle(px(50), px(50), px(40), px(40));
        start.setFill1(2);
        start.rectangle(px(30), px(0), px(10), px(10));
        end.rectangle(px(70), px(0), px(10), px(10));
        start.setFill1(0);
        start.setLine(1);
        start.moveTo(px(10), px(90));
        start.lineTo(px(90), px(90));
        end.moveTo(px(10), px(90));
        end.lineTo(px(90), px(90));
        w::MorphFill square;
        square.start = {255, 0, 0, 255};
        square.end = {0, 0, 255, 255};
        w::MorphFill gradient;
        gradient.kind = 0x10;
        gradient.startMatrix = {0.001, 0, 0, 0.001, px(35), px(5)};
        gradient.endMatrix = {0.001, 0, 0, 0.001, px(75), px(5)};
        gradient.startStops = {{0, {255, 0, 0, 255}}, {255, {255, 0, 0, 255}}};
        gradient.endStops = {{0, {0, 0, 255, 255}}, {255, {0, 0, 255, 255}}};
        w::MorphLine line;
        line.startWidth = px(2);
        line.endWidth = px(10);
        line.start = line.end = {0, 0, 0, 255};
        w::TagList t;
        t.add(c.version == 1 ? 46 : 84,
              w::defineMorphShape(1, c.version, {px(10), px(90), 0, px(91)},
                                  {px(10), px(90), 0, px(95)}, {square, gradient}, {line}, start,
                                  end));
        w::Place p;
        p.character = 1;
        p.depth = 1;
        p.ratio = c.ratio;
        t.add(26, w::placeObject2or3(p));
        expectProbes(flatten(t), c.probes);
    }
}

TEST(SwfDrawing, AMorphTweenedOverASpritesFramesImportsEachFrameAtItsRatio) {
    // A named sprite of three frames: a morph square red (10..30) to blue
    // (60..80) placed at ratio 0, then moved to 32768 and to 65535 (its
    // ratio alone). The frame directory's frames show the three ratios.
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
    t.add(46, w::defineMorphShape(1, 1, {px(10), px(30), px(10), px(30)},
                                  {px(60), px(80), px(60), px(80)}, {square}, {}, start, end));
    w::TagList inner;
    for (const int ratio : {0, 32768, 65535}) {
        w::Place p;
        p.depth = 1;
        p.ratio = ratio;
        if (ratio == 0) {
            p.character = 1;
        } else {
            p.move = true;
            p.hasMatrix = false;
        }
        inner.add(w::placeTag(p), w::placeObject2or3(p));
        inner.showFrame();
    }
    t.add(39, w::defineSprite(2, 3, inner));
    place(t, 2, 1, {}, "Tween");
    t.showFrame();
    const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "M");
    ASSERT_EQ(scene.frameDirectories, 1);
    ASSERT_EQ(scene.images.size(), 3u);
    // The frames share one canvas; a pixel of the stage is at the same
    // place in each.
    const Px purple = {128, 0, 127, 255};
    struct Frame {
        std::vector<Probe> probes;
    };
    const Frame frames[] = {
        {{{20, 20, kRed}, {45, 45, kClear}, {70, 70, kClear}}},
        {{{45, 45, purple}, {20, 20, kClear}, {70, 70, kClear}}},
        {{{70, 70, kBlue}, {20, 20, kClear}, {45, 45, kClear}}},
    };
    const swf::SwfImage& first = scene.images[0].image;
    for (std::size_t f = 0; f < 3; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        const swf::SwfImage& img = scene.images[f].image;
        EXPECT_EQ(img.x, first.x);
        EXPECT_EQ(img.y, first.y);
        for (const Probe& pr : frames[f].probes) {
            SCOPED_TRACE("at " + std::to_string(pr.x) + "," + std::to_string(pr.y));
            EXPECT_TRUE(near(at(img, pr.x, pr.y), pr.want));
        }
    }
}

// ---------------------------------------------------------------------------
// 9-slice

// A 40 x 40 px panel sprite of `frames` frames: a 5 px black frame around
// red, its scaling grid at 5..35 both ways, placed at (10,10) with a scale.
w::TagList panelMovie(double sx, double sy, bool withGrid, int frames = 1,
                      const std::string& name = "") {
    w::TagList t;
    t.add(32, rectShape(1, {0, 0, 0, 255}, 0, 0, 40, 40));
    t.add(32, rectShape(2, {255, 0, 0, 255}, 5, 5, 30, 30));
    w::TagList inner;
    place(inner, 1, 1);
    place(inner, 2, 2);
    for (int f = 0; f < frames; ++f) inner.showFrame();
    t.add(39, w::defineSprite(3, static_cast<std::uint16_t>(frames), inner));
    if (withGrid) t.add(78, w::defineScalingGrid(3, {px(5), px(35), px(5), px(35)}));
    place(t, 3, 1, w::Matrix::scale(sx, sy, px(10), px(10)), name);
    return t;
}

TEST(SwfDrawing, ScalingGridsKeepCornersAndScaleEdgesAlongOneAxis) {
    struct Case {
        const char* what;
        double sx, sy;
        bool grid;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        // 80 x 40: the frame stays 5 px (x 10..15 and 85..90).
        {"twice as wide",
         2,
         1,
         true,
         {{12, 30, kBlack},
          {17, 30, kRed},
          {83, 30, kRed},
          {87, 30, kBlack},
          {50, 12, kBlack},
          {50, 30, kRed},
          {92, 30, kClear}}},
        // 40 x 80: the frame stays 5 px (y 10..15 and 85..90).
        {"twice as tall",
         1,
         2,
         true,
         {{30, 12, kBlack}, {30, 17, kRed}, {30, 83, kRed}, {30, 87, kBlack}, {12, 50, kBlack}}},
        {"twice as large",
         2,
         2,
         true,
         {{17, 17, kRed}, {12, 50, kBlack}, {83, 83, kRed}, {87, 87, kBlack}}},
        // Without a grid the frame is stretched: 10 px at the sides.
        {"no grid", 2, 1, false, {{17, 30, kBlack}, {83, 30, kBlack}, {50, 30, kRed}}},
        {"not scaled", 1, 1, true, {{12, 30, kBlack}, {17, 30, kRed}, {47, 30, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectProbes(flatten(panelMovie(c.sx, c.sy, c.grid)), c.probes);
    }
}

TEST(SwfDrawing, AScaledNineSliceNodeIsImportedAtItsSize) {
    // A node's scale would stretch the corners again: the importer draws
    // the named panel at its placed size, the node unscaled; a panel of two
    // frames becomes a frame directory of such images.
    for (const int frames : {1, 2}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        w::TagList t = panelMovie(2, 1, true, frames, "Panel");
        t.showFrame();
        const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "M");
        ASSERT_EQ(scene.images.size(), static_cast<std::size_t>(frames));
        EXPECT_EQ(scene.frameDirectories, frames - 1);
        for (const yoxi_import::ImportedImage& image : scene.images) {
            const swf::SwfImage& img = image.image;
            EXPECT_EQ(img.width, 80);
            EXPECT_EQ(img.height, 40);
            EXPECT_TRUE(near(at(img, img.x + 2, img.y + 20), kBlack));
            EXPECT_TRUE(near(at(img, img.x + 7, img.y + 20), kRed));
            EXPECT_TRUE(near(at(img, img.x + 77, img.y + 20), kBlack));
        }
        ASSERT_EQ(scene.baked.size(), 1u);
        EXPECT_EQ(scene.baked[0], "Panel (scaling grid)");
        const std::string& line = scene.bundleLines.at(0);  // ends with the node's scale
        EXPECT_EQ(line.substr(line.size() - 4), "\t1\t1") << line;
    }
}

TEST(SwfDrawing, AScaledNineSliceButtonIsImportedAtItsSize) {
    // A named button whose up state is the panel (its over state the panel
    // too, or the panel with a green middle), with the panel's grid, placed
    // twice as wide: its image (or each of its two frames) at the placed
    // size with 5 px sides, the node unscaled.
    for (const bool overChanges : {false, true}) {
        SCOPED_TRACE(overChanges ? "over state of its own" : "over state as the up state");
        w::TagList t;
        t.add(32, rectShape(1, {0, 0, 0, 255}, 0, 0, 40, 40));
        t.add(32, rectShape(2, {255, 0, 0, 255}, 5, 5, 30, 30));
        t.add(32, rectShape(4, {0, 255, 0, 255}, 5, 5, 30, 30));
        w::ButtonRecord frame, middle, overMiddle;
        frame.up = frame.over = frame.down = frame.hit = true;
        frame.character = 1;
        middle.up = middle.down = true;
        middle.over = !overChanges;
        middle.character = 2;
        middle.depth = 2;
        overMiddle.over = true;
        overMiddle.character = 4;
        overMiddle.depth = 2;
        std::vector<w::ButtonRecord> records = {frame, middle};
        if (overChanges) records.push_back(overMiddle);
        t.add(34, w::defineButton(3, 2, records));
        t.add(78, w::defineScalingGrid(3, {px(5), px(35), px(5), px(35)}));
        place(t, 3, 1, w::Matrix::scale(2, 1, px(10), px(10)), "Btn");
        t.showFrame();
        const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "M");
        ASSERT_EQ(scene.images.size(), overChanges ? 2u : 1u);
        EXPECT_EQ(scene.frameDirectories, overChanges ? 1 : 0);
        for (std::size_t f = 0; f < scene.images.size(); ++f) {
            SCOPED_TRACE("image " + std::to_string(f + 1));
            const swf::SwfImage& img = scene.images[f].image;
            EXPECT_EQ(img.width, 80);
            EXPECT_EQ(img.height, 40);
            const Px middleColour = f == 1 ? kGreen : kRed;
            EXPECT_TRUE(near(at(img, img.x + 2, img.y + 20), kBlack));
            EXPECT_TRUE(near(at(img, img.x + 7, img.y + 20), middleColour));
            EXPECT_TRUE(near(at(img, img.x + 73, img.y + 20), middleColour));
            EXPECT_TRUE(near(at(img, img.x + 77, img.y + 20), kBlack));
        }
        const std::string& line = scene.bundleLines.at(0);  // ends with the node's scale
        EXPECT_EQ(line.substr(line.size() - 4), "\t1\t1") << line;
    }
}

// ---------------------------------------------------------------------------
// Buttons

TEST(SwfDrawing, ButtonsImportTheirUpAndOverStatesAsTheMovieDrawsThem) {
    // A 20 x 20 red square at (30,30) shown up; over: the square with a
    // green glow, or lightened by a blend; a large hit area never drawn.
    struct Case {
        const char* what;
        bool overGlows, overAdds, overSame;
        std::size_t images;           // 1: no frame directory
        std::vector<Probe> up, over;  // in stage pixels
    };
    const Px lighter = {255, 100, 100, 255};
    const std::vector<Case> cases = {
        {"over glows",
         true,
         false,
         false,
         2,
         {{40, 40, kRed}, {28, 40, kClear}},
         {{40, 40, kRed}, {28, 40, {0, 102, 0, 102}}}},
        {"over adds a colour", false, true, false, 2, {{40, 40, kRed}}, {{40, 40, lighter}}},
        {"over the same as up", false, false, true, 1, {{40, 40, kRed}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 20, 20));
        t.add(32, rectShape(2, {0, 100, 100, 255}, 0, 0, 20, 20));
        t.add(32, rectShape(3, {0, 0, 255, 255}, -50, -50, 120, 120));  // hit area
        w::ButtonRecord up, over, hit, tint;
        up.up = true;
        up.over = c.overSame;
        up.character = 1;
        over.over = !c.overSame;
        over.character = 1;
        if (c.overGlows) over.filters = {w::glowFilter({0, 255, 0, 255}, 5, 5, 2, false, false, 1)};
        hit.hit = true;
        hit.character = 3;
        hit.depth = 3;
        std::vector<w::ButtonRecord> records = {up, over, hit};
        if (c.overAdds) {
            tint.over = true;
            tint.character = 2;
            tint.depth = 2;
            tint.blendMode = 8;  // add
            records.push_back(tint);
        }
        t.add(34, w::defineButton(4, 2, records));
        place(t, 4, 1, w::Matrix::translate(px(30), px(30)), "Btn");
        t.showFrame();
        const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "M");
        ASSERT_EQ(scene.images.size(), c.images);
        EXPECT_EQ(scene.frameDirectories, c.images == 2 ? 1 : 0);
        // Both frames on one canvas: the node's place is the registration
        // point of both, so nothing jumps.
        // Images are drawn about the button's origin, (30,30) on the stage.
        const swf::SwfImage& upImage = scene.images[0].image;
        auto probe = [&](const swf::SwfImage& img, const std::vector<Probe>& probes) {
            for (const Probe& pr : probes) {
                SCOPED_TRACE("at " + std::to_string(pr.x) + "," + std::to_string(pr.y));
                EXPECT_TRUE(near(at(img, pr.x - 30, pr.y - 30), pr.want));
            }
        };
        probe(upImage, c.up);
        // Never the hit area: the image is no larger than the glow needs.
        EXPECT_LT(upImage.width, 60);
        if (c.images == 2) {
            const swf::SwfImage& overImage = scene.images[1].image;
            EXPECT_EQ(overImage.x, upImage.x);
            EXPECT_EQ(overImage.y, upImage.y);
            EXPECT_EQ(overImage.width, upImage.width);
            probe(overImage, c.over);
        }
    }
}

}  // namespace
