// A named sprite of several frames, or a named button, becomes a frame
// directory whose frames are drawn as its placement draws it: with the
// placement's filters (a glow, a drop shadow), its "layer" blend and its
// colour transform, at the registration point the movie gives it. Blends
// with what lies below (multiply ...) cannot be composited by the scene:
// they are drawn normal and the report names them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "object_node.h"
#include "scene_bundle.h"
#include "scene_compositing.h"
#include "scene_import.h"
#include "swf_movie.h"
#include "swf_raster.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
using Px = std::vector<int>;
using swftest::px;
using swftest::rectShape;

constexpr double kEighthTurn = 3.14159265358979 / 4;  // down and right

// One fixture: a named sprite "Item" of two frames (a red 20 x 20 square
// with, in the blend cases, a blue one overlapping its right half; frame 2
// moves them by 6, 4) or a named button "Item" (up: the red square; over:
// the blue square 4 px right), placed at 40, 30 on a 120 x 100 stage.
struct Fixture {
    bool button = false;
    std::vector<w::Bytes> filters;      // on the placement
    std::vector<w::Bytes> overFilters;  // on the button's over record
    int blendMode = -1;
    bool halfAlpha = false;         // the placement's colour transform halves alpha
    bool overlapping = false;       // the sprite's frames hold the blue square too
    bool grey = false;              // a grey square under the item on the stage
    bool secondFrameFirst = false;  // the frames (or states) swapped: frame 2 on the stage
};

w::Bytes fixtureMovie(const Fixture& m) {
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 20, 20));
    t.add(32, rectShape(2, {0, 0, 255, 255}, 0, 0, 20, 20));
    t.add(32, rectShape(3, {128, 128, 128, 255}, 0, 0, 120, 100));
    if (m.button) {
        w::ButtonRecord up, over;
        up.up = !m.secondFrameFirst;
        up.over = m.secondFrameFirst;
        up.hit = true;
        up.character = 1;
        over.over = !m.secondFrameFirst;
        over.up = m.secondFrameFirst;
        over.character = 2;
        over.depth = 2;
        over.matrix = w::Matrix::translate(px(4), 0);
        over.filters = m.overFilters;
        t.add(34, w::defineButton(4, 2, {up, over}));
    } else {
        w::TagList sprite;
        for (int f = 0; f < 2; ++f) {
            const int shown = m.secondFrameFirst ? 1 - f : f;
            const int dx = shown * 6, dy = shown * 4;
            swftest::place(sprite, 1, 1, w::Matrix::translate(px(dx), px(dy)));
            if (m.overlapping) {
                swftest::place(sprite, 2, 2, w::Matrix::translate(px(dx + 10), px(dy)));
            }
            sprite.showFrame();
            if (f == 0) {  // frame 2 places everything anew
                sprite.add(28, w::removeObject2(1));
                if (m.overlapping) sprite.add(28, w::removeObject2(2));
            }
        }
        t.add(39, w::defineSprite(4, 2, sprite));
    }
    if (m.grey) swftest::place(t, 3, 1);
    w::Place p;
    p.character = 4;
    p.depth = 2;
    p.matrix = w::Matrix::translate(px(40), px(30));
    p.name = "Item";
    p.filters = m.filters;
    p.blendMode = m.blendMode;
    if (m.halfAlpha) {
        p.hasColorTransform = true;
        p.colorTransform = {256, 256, 256, 128, 0, 0, 0, 0};
    }
    t.add(w::placeTag(p), w::placeObject2or3(p));
    t.showFrame();
    return w::movie(10, 120, 100, 30, 1, t, w::Compression::None);
}

bool near(const Px& a, const Px& b, int tolerance = 3) {
    for (std::size_t c = 0; c < 4; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    }
    return true;
}

std::string text(const Px& p) {
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

TEST(FrameEffects, FramesAreDrawnAsTheirPlacementDrawsThem) {
    const w::Bytes glow = w::glowFilter({0, 255, 0, 255}, 8, 8, 1, false, false, 1);
    const w::Bytes shadow =
        w::dropShadowFilter({0, 0, 0, 255}, 4, 4, kEighthTurn, 6, 1, false, false, false, 1);
    // A probe is a point of the item's own space in the frame (or state)
    // shown, x and y in pixels from where the red square lies in it; `ink`
    // says the movie draws something there (so the probe sees the effect).
    struct Probe {
        int x, y;
        bool ink[2];  // in frame 1, in frame 2
    };
    struct Row {
        const char* name;
        Fixture movie;
        // The movie whose first frame the frames must look like, when not
        // the fixture itself (a blend the scene cannot composite).
        const Fixture* reference;
        std::vector<Probe> probes;
        std::vector<std::string> notBlended;
    };
    Fixture glowing, shadowed, glowingButton, overGlow, layered, multiplied, drawnNormal;
    glowing.filters = {glow};
    shadowed.filters = {shadow};
    glowingButton.button = true;
    glowingButton.filters = {glow};
    overGlow.button = true;
    overGlow.overFilters = {glow};
    layered.blendMode = 2;
    layered.halfAlpha = layered.overlapping = true;
    multiplied.blendMode = 3;
    multiplied.overlapping = multiplied.grey = true;
    drawnNormal.overlapping = true;
    const std::vector<Probe> squares = {
        {5, 10, {true, true}}, {15, 10, {true, true}}, {25, 10, {true, true}}};
    const Row rows[] = {
        // Only the glow lies 3 px outside the square.
        {"sprite with a glow",
         glowing,
         nullptr,
         {{10, 10, {true, true}},
          {23, 10, {true, true}},
          {10, -3, {true, true}},
          {40, 40, {false, false}}},
         {}},
        // Only the shadow lies past the square's lower right corner.
        {"sprite with a drop shadow",
         shadowed,
         nullptr,
         {{10, 10, {true, true}}, {22, 22, {true, true}}, {-3, 10, {false, false}}},
         {}},
        // The over state's blue square lies 4 px right of the red one.
        {"button with a glow on its placement",
         glowingButton,
         nullptr,
         {{10, 10, {true, true}}, {23, 10, {true, true}}, {-3, 10, {true, false}}},
         {}},
        // The over state's glow is its record's: 3 px right of the blue square.
        {"button whose over state has a glow",
         overGlow,
         nullptr,
         {{10, 10, {true, true}}, {27, 10, {false, true}}, {-3, 10, {false, false}}},
         {}},
        // Drawn as one layer at half alpha, only the top square shows where
        // the two overlap.
        {"sprite blended as a layer", layered, nullptr, squares, {}},
        // Multiply over the grey square cannot be composited by the scene:
        // the frames hold the sprite drawn normal.
        {"sprite with multiply over the stage",
         multiplied,
         &drawnNormal,
         squares,
         {"Item (multiply)"}},
    };
    for (const Row& c : rows) {
        SCOPED_TRACE(c.name);
        const w::Bytes file = fixtureMovie(c.movie);
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "F");
        EXPECT_EQ(scene.blendsNotApplied, c.notBlended);
        const shim::NodeRef root = shim::makeObjectNode();
        shim::loadSceneBundleText(root, scenetest::bundleText(scene));
        const shim::NodeRef item = root->findChild(u"Item");
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->image, "uiassets/scenes/F/Item");
        ASSERT_EQ(item->totalFrames, 2);
        std::map<std::string, swf::SwfImage> images;
        for (const auto& i : scene.images) images[i.path] = i.image;
        for (int frame = 1; frame <= 2; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const auto it = images.find(item->image.str() + "/" + std::to_string(frame) + ".png");
            ASSERT_NE(it, images.end());
            const swf::SwfImage& img = it->second;
            // The movie's own drawing of that frame (or state): the fixture
            // with the frames swapped shows frame 2 on its stage.
            Fixture shown = c.reference != nullptr ? *c.reference : c.movie;
            shown.secondFrameFirst = frame == 2;
            const w::Bytes shownFile = fixtureMovie(shown);
            const swf::SwfImage flat =
                swf::renderFrame(swf::readSwfMovie(shownFile.data(), shownFile.size()), 0);
            // Where the red square lies on the stage in that frame.
            const int sx = 40 + (c.movie.button || frame == 1 ? 0 : 6);
            const int sy = 30 + (c.movie.button || frame == 1 ? 0 : 4);
            for (const Probe& p : c.probes) {
                const int X = sx + p.x, Y = sy + p.y;
                SCOPED_TRACE("at " + std::to_string(X) + "," + std::to_string(Y));
                const Px want = scenetest::pixelAt(flat, X, Y);
                const Px got = scenetest::pixelAt(img, static_cast<int>(X - item->x),
                                                  static_cast<int>(Y - item->y));
                EXPECT_TRUE(near(got, want))
                    << "frame image " << text(got) << ", movie " << text(want);
                EXPECT_EQ(want[3] > 0, p.ink[frame - 1]) << text(want);
            }
        }
    }
}

}  // namespace
