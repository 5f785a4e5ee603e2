// Drawing movies with cairo, checked by pixels: gradient colours, bitmap
// fill texels, mask edges, colour transforms, lines, glyphs, buttons and
// nested sprites, in premultiplied alpha.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "swf_error.h"
#include "swf_movie.h"
#include "swf_raster.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
using Px = std::vector<int>;

// Twips of a pixel count.
using swftest::place;
using swftest::px;
using swftest::rectShape;

Px at(const swf::SwfImage& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y - img.y) * img.width + (x - img.x)) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

::testing::AssertionResult near(const Px& got, const Px& want, int tolerance = 2) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(got[i] - want[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got " << got[0] << "," << got[1] << "," << got[2] << "," << got[3]
                   << " want " << want[0] << "," << want[1] << "," << want[2] << "," << want[3];
        }
    }
    return ::testing::AssertionSuccess();
}

// A 100 x 100 stage holding the tags, rendered at scale 1.
swf::SwfImage render(w::TagList tags, int w = 100, int h = 100) {
    tags.showFrame();
    const w::Bytes file = w::movie(10, w, h, 30, 1, tags, w::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    return swf::renderFrame(movie, 0);
}

TEST(SwfRaster, FillsSolidShapesAntiAliasedAndPremultiplied) {
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 10, 10, 30, 30));
    // From x = 50.5 to 60.5: the first and last columns half covered.
    w::ShapeBuilder half(3);
    half.setFill1(half.solidFill({0, 0, 255, 128}));
    half.rectangle(px(50) + 10, px(10), px(10), px(30));
    t.add(32, half.defineShape(2, {px(50), px(61), px(10), px(40)}));
    place(t, 1, 1);
    place(t, 2, 2);
    const swf::SwfImage img = render(t);
    ASSERT_EQ(img.width, 100);
    EXPECT_TRUE(near(at(img, 20, 20), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(img, 5, 5), {0, 0, 0, 0}));
    EXPECT_TRUE(near(at(img, 55, 20), {0, 0, 128, 128}));   // premultiplied
    EXPECT_TRUE(near(at(img, 50, 20), {0, 0, 64, 64}, 3));  // the half-covered column
    EXPECT_TRUE(near(at(img, 60, 20), {0, 0, 64, 64}, 3));
}

TEST(SwfRaster, DrawsGradientsThroughTheirMatrices) {
    // The gradient square (32768 twips) scaled to 80 pixels and centred on
    // the shape (x 10..90): ratio 128 falls at x = 50.
    const double k = px(80) / 32768.0;
    struct Case {
        const char* what;
        std::uint8_t kind;
        Px middle;  // at x = 50
        Px edge;    // at x = 88
    };
    const Case cases[] = {
        {"linear", 0x10, {128, 0, 127, 255}, {5, 0, 250, 255}},
        {"radial", 0x12, {255, 0, 0, 255}, {13, 0, 242, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::ShapeBuilder s(3);
        s.setFill1(s.gradientFill(c.kind, {k, 0, 0, k, px(50), px(50)},
                                  {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}}));
        s.rectangle(px(10), px(10), px(80), px(80));
        w::TagList t;
        t.add(32, s.defineShape(1, {px(10), px(90), px(10), px(90)}));
        place(t, 1, 1);
        const swf::SwfImage img = render(t);
        EXPECT_TRUE(near(at(img, 50, 50), c.middle, 6));
        EXPECT_TRUE(near(at(img, 88, 50), c.edge, 8));
    }
}

// Gradient fills are composited in one piece through their coverage where
// that gives cairo's own fill's pixels; cairo's fill is the reference, and
// every pixel must be the same: on the stage (with and without a clip that
// cuts the shapes), recorded and replayed (as the importer draws), inside a
// layer and under a mask; for each kind of gradient, spread and
// interpolation, on curved outlines (one with a hole, one with a straight
// left edge, which is drawn in one piece), placed at fractional pixels.
TEST(SwfRaster, GradientFillsInOnePieceMatchCairosFillPixelForPixel) {
    const double k = px(40) / 32768.0;
    struct Case {
        const char* what;
        std::uint8_t kind;
        w::Matrix matrix;
        int spread, interpolation;
        double focal;
    };
    const Case cases[] = {
        {"linear, pad", 0x10, {k, 0, 0, k, px(30), px(30)}, 0, 0, 0},
        {"linear, rotated and sheared, reflect",
         0x10,
         {k * 0.3, k * 0.6, -k * 0.5, k * 0.2, px(25), px(35)},
         1,
         0,
         0},
        {"linear, a few pixels wide, repeat",
         0x10,
         {k / 10, 0, 0, k / 10, px(31), px(30)},
         2,
         0,
         0},
        {"linear RGB", 0x10, {k, 0, 0, k, px(30), px(30)}, 0, 1, 0},
        {"radial, reflect", 0x12, {k / 2, 0, 0, k / 3, px(28), px(33)}, 1, 0, 0},
        {"focal, repeat", 0x13, {k, 0, 0, k, px(30), px(30)}, 2, 0, 0.6},
    };
    const std::vector<w::GradientStop> stops = {
        {0, {255, 0, 0, 255}}, {100, {0, 200, 40, 128}}, {255, {0, 0, 255, 230}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A curved outline with a hole (even-odd), 60 x 50 pixels.
        w::ShapeBuilder s(4);
        s.setFill1(s.gradientFill(c.kind, c.matrix, stops, c.spread, c.interpolation, c.focal));
        s.moveTo(px(5), px(10));
        s.curveTo(px(30), px(-5), px(55), px(10));
        s.curveTo(px(70), px(35), px(45), px(55));
        s.lineTo(px(10), px(50));
        s.curveTo(px(-5), px(30), px(5), px(10));
        s.moveTo(px(20), px(20));
        s.lineTo(px(40), px(22));
        s.curveTo(px(45), px(35), px(25), px(40));
        s.lineTo(px(20), px(20));
        // A straight left edge and a curved right one, 55 x 30 pixels.
        w::ShapeBuilder e(4);
        e.setFill1(e.gradientFill(c.kind, c.matrix, stops, c.spread, c.interpolation, c.focal));
        e.moveTo(0, 0);
        e.lineTo(px(40), 0);
        e.curveTo(px(55), px(15), px(40), px(30));
        e.lineTo(0, px(30));
        e.lineTo(0, 0);
        w::TagList t;
        t.add(83, s.defineShape(1, {px(-5), px(70), px(-5), px(55)}));
        t.add(32, rectShape(2, {0, 0, 0, 255}, 80, 5, 50, 30));
        t.add(83, e.defineShape(3, {0, px(55), 0, px(30)}));
        place(t, 1, 1, {1, 0, 0, 1, 7, 3});
        w::Place layer;
        layer.character = 1;
        layer.depth = 2;
        layer.matrix = {0.9, 0.1, -0.2, 1.1, px(70) + 9, 13};
        layer.blendMode = 2;
        t.add(26, w::placeObject2or3(layer));
        place(t, 2, 3, {}, "", 5);
        place(t, 1, 4, {1, 0, 0, 1, px(75) + 3, px(2) + 11});
        place(t, 3, 5, {1, 0, 0, 1, px(100) + 7, px(20) + 5});
        place(t, 3, 6, {1, 0, 0, 1, px(20) + 9, px(40) + 2});
        layer.character = 3;
        layer.depth = 7;
        layer.matrix = {1, 0, 0, 1, px(100) + 3, px(38) + 6};
        t.add(26, w::placeObject2or3(layer));
        t.showFrame();
        const w::Bytes file = w::movie(10, 160, 70, 30, 1, t, w::Compression::None);
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        const auto list = swf::placementsOf(movie.timeline.displayList(0));
        const swf::SwfMatrix toPixels{1.37 / 20, 0, 0, 1.37 / 20, 0.3, 0.45};
        for (int route : {0, 1, 2}) {
            SCOPED_TRACE(route == 0 ? "on the stage" : route == 1 ? "recorded" : "clipped");
            swf::SwfRenderer reference(movie), onePiece(movie);
            reference.gradientsInOnePiece = false;
            auto draw = [&](const swf::SwfRenderer& r) {
                auto frame = [&](cairo_t* cr) {
                    if (route == 2) {  // a clip of whole pixels that cuts the shapes
                        cairo_rectangle(cr, 12, 9, 150, 50);
                        cairo_clip(cr);
                    }
                    r.drawPlacements(cr, list, toPixels, swf::SwfColorTransform{});
                };
                return route == 1 ? swf::rasterize(frame) : swf::rasterize(frame, 0, 0, 220, 100);
            };
            const swf::SwfImage want = draw(reference);
            const swf::SwfImage got = draw(onePiece);
            EXPECT_EQ(reference.gradientFillsInOnePiece, 0);
            EXPECT_GE(onePiece.gradientFillsInOnePiece, 2);
            ASSERT_EQ(got.x, want.x);
            ASSERT_EQ(got.y, want.y);
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            int inked = 0, differing = 0;
            for (std::size_t i = 0; i < want.rgba.size(); ++i) {
                if (i % 4 == 3 && want.rgba[i] != 0) ++inked;
                if (got.rgba[i] != want.rgba[i]) ++differing;
            }
            EXPECT_GT(inked, 4000);
            EXPECT_EQ(differing, 0) << "of " << want.rgba.size() << " bytes";
        }
    }
}

TEST(SwfRaster, SamplesBitmapFillTexels) {
    // A 2 x 2 bitmap: red, green / blue, white; each texel drawn 10 pixels
    // wide, unsmoothed. Beyond the bitmap a repeating fill starts over and a
    // clipped one repeats its edge.
    const w::Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    struct Case {
        const char* what;
        std::uint8_t kind;
        Px beyond;  // at (25, 5)
    };
    const Case cases[] = {{"repeating", 0x42, {255, 0, 0, 255}},
                          {"clipped", 0x43, {0, 255, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(36, w::defineBitsLossless32(1, 2, 2, rgba, true));
        w::ShapeBuilder s(3);
        s.setFill1(s.bitmapFill(c.kind, 1, w::Matrix::scale(200, 200)));
        s.rectangle(0, 0, px(40), px(20));
        t.add(32, s.defineShape(2, {0, px(40), 0, px(20)}));
        place(t, 2, 1);
        const swf::SwfImage img = render(t);
        EXPECT_TRUE(near(at(img, 5, 5), {255, 0, 0, 255}));
        EXPECT_TRUE(near(at(img, 15, 5), {0, 255, 0, 255}));
        EXPECT_TRUE(near(at(img, 5, 15), {0, 0, 255, 255}));
        EXPECT_TRUE(near(at(img, 15, 15), {255, 255, 255, 255}));
        EXPECT_TRUE(near(at(img, 25, 5), c.beyond));
    }
}

TEST(SwfRaster, MasksShowContentOnlyWithinTheClipDepth) {
    // Depth 1 masks depths 2 and 3 to x < 50; depth 4 is above the mask.
    w::TagList t;
    t.add(32, rectShape(1, {0, 0, 0, 40}, 0, 0, 50, 100));      // the mask: its colour is ignored
    t.add(32, rectShape(2, {255, 0, 0, 255}, 0, 0, 100, 30));   // masked
    t.add(32, rectShape(3, {0, 255, 0, 255}, 0, 30, 100, 30));  // masked
    t.add(32, rectShape(4, {0, 0, 255, 255}, 0, 60, 100, 30));  // not masked
    place(t, 1, 1, {}, "", 3);
    place(t, 2, 2);
    place(t, 3, 3);
    place(t, 4, 4);
    const swf::SwfImage img = render(t);
    EXPECT_TRUE(near(at(img, 49, 10), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(img, 50, 10), {0, 0, 0, 0}));
    EXPECT_TRUE(near(at(img, 20, 40), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(img, 80, 40), {0, 0, 0, 0}));
    EXPECT_TRUE(near(at(img, 80, 70), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(img, 20, 95), {0, 0, 0, 0}));  // the mask itself is not drawn
}

TEST(SwfRaster, MaskedContentReachingFarAwayIsLeftOutOnTheStageOrRefused) {
    // What a mask clips is drawn as a layer of its own; one square placed
    // 100,000 pixels away would make that layer 100,000 pixels wide, and a
    // layer is composited whole (a movie with such a square half a million
    // pixels away took 22 GB in cairo). On the stage the layer keeps the
    // stage's clip: the far square is left out and the rest drawn. Drawn
    // without a clip (an image cropped to what it inks, as a symbol's is),
    // a layer beyond the layer limit is refused.
    w::TagList t;
    t.add(32, rectShape(1, {0, 0, 0, 255}, 0, 0, 50, 50));      // the mask
    t.add(32, rectShape(2, {255, 0, 0, 255}, 0, 0, 100, 100));  // masked, here
    t.add(32, rectShape(3, {0, 255, 0, 255}, 0, 0, 10, 10));    // masked, far away
    place(t, 1, 1, {}, "", 3);
    place(t, 2, 2);
    place(t, 3, 3, w::Matrix::translate(px(100000), 0));
    const swf::SwfImage stage = render(t);
    EXPECT_TRUE(near(at(stage, 25, 25), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(stage, 75, 75), {0, 0, 0, 0}));

    t.showFrame();
    const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    const swf::SwfRenderer renderer(movie);
    try {
        swf::rasterize([&](cairo_t* cr) {
            renderer.drawPlacements(cr, swf::placementsOf(movie.timeline.displayList(0)),
                                    swf::SwfMatrix{0.05, 0, 0, 0.05, 0, 0},
                                    swf::SwfColorTransform{});
        });
        ADD_FAILURE() << "a masked layer 100,000 pixels wide was drawn";
    } catch (const swf::SwfError& e) {
        EXPECT_NE(std::string(e.what()).find("exceeds the limit"), std::string::npos) << e.what();
    }
}

TEST(SwfRaster, AppliesColourTransformsThroughNesting) {
    w::TagList t;
    t.add(32, rectShape(1, {200, 100, 0, 255}, 0, 0, 20, 20));
    // A sprite holding the square with its own transform (red halved).
    w::TagList inner;
    w::ColorTransform halfRed;
    halfRed.multR = 128;
    place(inner, 1, 1, {}, "", 0, &halfRed);
    inner.showFrame();
    t.add(39, w::defineSprite(2, 1, inner));
    w::ColorTransform greenPlus;
    greenPlus.addG = 50;
    greenPlus.multA = 128;
    place(t, 1, 1, w::Matrix::translate(0, 0), "", 0, &greenPlus);
    place(t, 2, 2, w::Matrix::translate(px(40), 0), "", 0, &greenPlus);
    const swf::SwfImage img = render(t);
    // 200,150,0 at alpha 128, premultiplied.
    EXPECT_TRUE(near(at(img, 10, 10), {100, 75, 0, 128}));
    // The sprite's transform inside the placement's: red 100, green 150.
    EXPECT_TRUE(near(at(img, 50, 10), {50, 75, 0, 128}));
}

TEST(SwfRaster, StrokesLinesGlyphsButtonsAndSprites) {
    w::TagList t;
    // A 2-pixel black line across y = 10.
    w::ShapeBuilder line(3);
    line.setLine(line.lineStyle(40, {0, 0, 0, 255}));
    line.moveTo(px(5), px(10));
    line.lineTo(px(95), px(10));
    t.add(32, line.defineShape(1, {px(4), px(96), px(9), px(11)}));
    // A font whose glyph 0 is a square of the em, drawn 20 px high.
    w::ShapeBuilder g(1);
    g.setFill1(1);
    g.rectangle(0, -1024, 1024, 1024);
    t.add(48, w::defineFont2(2, 2, "Box", {{g.glyph(), 'X', 1100}}));
    w::TextRun run;
    run.font = 2;
    run.height = px(20);
    run.hasColor = true;
    run.color = {0, 128, 0, 255};
    run.hasX = run.hasY = true;
    run.x = 0;
    run.y = px(20);
    run.glyphs = {{0, px(22)}, {0, px(22)}};
    t.add(33, w::defineText(3, 2, {0, px(44), 0, px(20)}, {}, {run}));
    // A button: red when up, blue when over.
    t.add(32, rectShape(4, {255, 0, 0, 255}, 0, 0, 10, 10));
    t.add(32, rectShape(5, {0, 0, 255, 255}, 0, 0, 10, 10));
    w::ButtonRecord up, over;
    up.up = true;
    up.character = 4;
    over.over = true;
    over.character = 5;
    t.add(34, w::defineButton(6, 2, {up, over}));
    // A sprite inside a sprite, each scaled 2x: the 10 px square becomes 40.
    w::TagList innermost;
    place(innermost, 4, 1, w::Matrix::scale(2, 2));
    innermost.showFrame();
    t.add(39, w::defineSprite(7, 1, innermost));
    w::TagList outer;
    place(outer, 7, 1, w::Matrix::scale(2, 2));
    outer.showFrame();
    t.add(39, w::defineSprite(8, 1, outer));

    place(t, 1, 1);
    place(t, 3, 2, w::Matrix::translate(px(10), px(30)));
    place(t, 6, 3, w::Matrix::translate(px(70), px(30)));
    place(t, 8, 4, w::Matrix::translate(px(10), px(55)));
    const swf::SwfImage img = render(t);
    EXPECT_TRUE(near(at(img, 50, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(near(at(img, 50, 13), {0, 0, 0, 0}));
    // Glyphs: 20 x 20 at (10, 30) and (32, 30), a gap between.
    EXPECT_TRUE(near(at(img, 20, 40), {0, 128, 0, 255}));
    EXPECT_TRUE(near(at(img, 31, 40), {0, 0, 0, 0}));
    EXPECT_TRUE(near(at(img, 40, 40), {0, 128, 0, 255}));
    EXPECT_TRUE(near(at(img, 75, 35), {255, 0, 0, 255}));  // button, up state
    EXPECT_TRUE(near(at(img, 48, 93), {255, 0, 0, 255}));  // nested sprite: 40 px
    EXPECT_TRUE(near(at(img, 52, 93), {0, 0, 0, 0}));
}

TEST(SwfRaster, CropsToWhatWasInkedAndDrawsButtonStates) {
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 10, 10));
    t.add(32, rectShape(2, {0, 0, 255, 255}, 0, 0, 10, 10));
    w::ButtonRecord up, over;
    up.up = true;
    up.character = 1;
    over.over = true;
    over.character = 2;
    t.add(34, w::defineButton(3, 2, {up, over}));
    t.showFrame();
    const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    swf::SwfRenderer renderer(movie);
    const swf::SwfMatrix at30{1 / 20.0, 0, 0, 1 / 20.0, 30, 40};
    for (const auto state : {swf::SwfButtonState::Up, swf::SwfButtonState::Over}) {
        renderer.buttonState = state;
        const swf::SwfImage img = swf::rasterize(
            [&](cairo_t* cr) { renderer.drawCharacter(cr, 3, at30, swf::SwfColorTransform{}); });
        EXPECT_EQ(img.x, 30);
        EXPECT_EQ(img.y, 40);
        EXPECT_EQ(img.width, 10);
        EXPECT_EQ(img.height, 10);
        const Px want = state == swf::SwfButtonState::Up ? Px{255, 0, 0, 255} : Px{0, 0, 255, 255};
        EXPECT_TRUE(near(at(img, 35, 45), want));
    }
    // Straight colour for PNG files.
    swf::SwfImage half;
    half.width = half.height = 1;
    half.rgba = {64, 0, 32, 128};
    EXPECT_EQ(swf::unpremultiplied(half), (std::vector<std::uint8_t>{128, 0, 64, 128}));
}

// A few bytes of movie can describe a drawing of any size: beyond a texture's
// side or the bitmap pixel limit it is refused, instead of gigabytes of
// pixels (a 10 x 10 square drawn at the scales below).
TEST(SwfRaster, RefusesImagesBeyondTheLimits) {
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 10, 10));
    t.showFrame();
    const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
    const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
    const swf::SwfRenderer renderer(movie);
    struct Case {
        double scaleX, scaleY;
        const char* error;  // empty: drawn
    };
    const Case cases[] = {
        {100, 100, ""},
        {1600, 1, ""},
        {1700, 1,
         "an image of 17000x10 pixels exceeds the limit of 16384 pixels a side and "
         "16777216 pixels"},
        {1, 1700,
         "an image of 10x17000 pixels exceeds the limit of 16384 pixels a side and "
         "16777216 pixels"},
        {500, 400,
         "an image of 5000x4000 pixels exceeds the limit of 16384 pixels a side and "
         "16777216 pixels"},
        {2000, 2000,
         "an image of 20000x20000 pixels exceeds the limit of 16384 pixels a side "
         "and 16777216 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleX);
        const swf::SwfMatrix m{c.scaleX / 20, 0, 0, c.scaleY / 20, 0, 0};
        std::string error;
        swf::SwfImage img;
        try {
            img = swf::rasterize(
                [&](cairo_t* cr) { renderer.drawCharacter(cr, 1, m, swf::SwfColorTransform{}); });
        } catch (const swf::SwfError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        if (error.empty()) {
            EXPECT_EQ(img.width, static_cast<int>(10 * c.scaleX));
            EXPECT_EQ(img.height, static_cast<int>(10 * c.scaleY));
        }
    }
    // A whole frame at a stage size beyond the limits.
    w::TagList empty;
    empty.showFrame();
    const w::Bytes wide = w::movie(10, 20000, 10, 30, 1, empty, w::Compression::None);
    const swf::SwfMovie wideMovie = swf::readSwfMovie(wide.data(), wide.size());
    EXPECT_THROW(swf::renderFrame(wideMovie, 0), swf::SwfError);
}

// Sprites can name each other in any way a file allows: one placing itself
// is drawn once, not inside itself, and sprites placing the next one twice,
// level after level, are refused once the drawing passes its character
// budget instead of drawing for hours.
TEST(SwfRaster, SpritesInsideThemselvesOrDoublingEachLevelStayBounded) {
    struct Case {
        const char* what;
        int levels;         // sprites 2 .. levels + 1, each placing the one below twice
        bool placesItself;  // the top sprite also places itself, twice
        const char* error;  // empty: drawn
    };
    const Case cases[] = {
        {"a sprite placing itself twice", 1, true, ""},
        {"ten doubling levels (1024 shapes)", 10, false, ""},
        {"twenty doubling levels (a million shapes)", 20, false,
         "the drawing places more than 250000 characters (sprites nested into each other many "
         "times over)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 10, 10));
        for (int level = 0; level < c.levels; ++level) {
            const auto id = static_cast<std::uint16_t>(2 + level);
            w::TagList inner;
            place(inner, static_cast<std::uint16_t>(id - 1), 1);
            place(inner, static_cast<std::uint16_t>(id - 1), 2);
            if (c.placesItself && level == c.levels - 1) {
                place(inner, id, 3);
                place(inner, id, 4, w::Matrix::translate(px(20), 0));
            }
            inner.showFrame();
            t.add(39, w::defineSprite(id, 1, inner));
        }
        t.showFrame();
        const w::Bytes file = w::movie(10, 100, 100, 30, 1, t, w::Compression::None);
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        const swf::SwfRenderer renderer(movie);
        const auto top = static_cast<std::uint16_t>(1 + c.levels);
        const swf::SwfMatrix m{1 / 20.0, 0, 0, 1 / 20.0, 0, 0};
        std::string error;
        swf::SwfImage img;
        try {
            img = swf::rasterize(
                [&](cairo_t* cr) { renderer.drawCharacter(cr, top, m, swf::SwfColorTransform{}); });
        } catch (const swf::SwfError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        if (error.empty()) {
            // Every copy lands on the same square: only the shape is drawn.
            EXPECT_EQ(img.width, 10);
            EXPECT_EQ(img.height, 10);
            EXPECT_TRUE(near(at(img, 5, 5), Px{255, 0, 0, 255}));
        }
    }
}

}  // namespace
