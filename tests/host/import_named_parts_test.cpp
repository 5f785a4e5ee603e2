// The named parts of a sprite (a panel's title and buttons) become child
// nodes of the sprite's node, wherever the bundle can express them: the
// sprite's image leaves them out, the game's value paths reach them, and the
// scene drawn by the library's rules still looks like the movie. Where it
// cannot (rotation, filters, a scaled 9-slice sprite), the sprite is drawn
// whole and the report names the parts it holds; under filters or a blend
// mode a text field still becomes a node, which the game labels, and under
// a drop shadow every part does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game_dir.h"
#include "game_dir_fixture.h"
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
namespace fs = std::filesystem;
using Px = std::vector<int>;
using swftest::px;
using swftest::rectShape;

// What the panel's sprite holds and how the stage places it.
struct PanelMovie {
    int frames = 1;           // 2: the background darkens in frame 2
    bool shine = false;       // an unnamed square above OK's right edge...
    bool shineMoves = false;  // ...that moves in frame 2
    bool okMoves = false;     // OK moves in frame 2
    w::Matrix matrix = w::Matrix::translate(px(20), px(20));
    const w::ColorTransform* colorTransform = nullptr;
    bool blur = false;                // a blur filter on the panel
    int blendMode = -1;               // PlaceObject3's blend mode
    bool scalingGrid = false;         // a 9-slice grid on the panel's sprite
    const char* className = nullptr;  // the panel's sprite linked to a class
    int shineX = 35, shineY = 28;     // where the square lies in frame 1
    const char* titleText = nullptr;  // the title's text, none by default
    bool shadow = false;              // a drop shadow on the panel
    int cancelX = 55;                 // where Cancel lies in the panel
};

constexpr w::Color kBackground{128, 128, 128, 255};
constexpr w::Color kOk{255, 0, 0, 255};
constexpr w::Color kCancel{0, 200, 0, 255};

void placeIn(w::TagList& t, std::uint16_t character, std::uint16_t depth, int x, int y,
             const std::string& name = "", bool move = false) {
    w::Place p;
    p.character = character;
    p.depth = depth;
    p.matrix = w::Matrix::translate(px(x), px(y));
    p.name = name;
    p.move = move;
    t.add(26, w::placeObject2or3(p));
}

// A 200 x 120 stage with the sprite "Panel": an unnamed grey background
// (100 x 60) under a named text field "Title" (10,4; no text), a named
// two-state button "OK" (10,30; red, 30 x 12) and one "Cancel" (55,30; green).
w::Bytes panelMovie(const PanelMovie& m) {
    w::TagList t;
    t.add(32, rectShape(1, kBackground, 0, 0, 100, 60));
    t.add(32, rectShape(11, {64, 64, 64, 255}, 0, 0, 100, 60));
    t.add(32, rectShape(2, kOk, 0, 0, 30, 12));
    t.add(32, rectShape(3, {0, 0, 255, 255}, 0, 0, 30, 12));
    t.add(32, rectShape(5, kCancel, 0, 0, 30, 12));
    t.add(32, rectShape(6, {255, 255, 0, 255}, 0, 0, 30, 12));
    t.add(32, rectShape(9, {255, 255, 255, 255}, 0, 0, 10, 10));
    for (const auto& b : {std::pair<std::uint16_t, std::uint16_t>{4, 2}, {7, 5}}) {
        w::ButtonRecord up, over;
        up.up = up.hit = true;
        up.character = b.second;
        over.over = true;
        over.character = static_cast<std::uint16_t>(b.second + 1);
        t.add(34, w::defineButton(b.first, 2, {up, over}));
    }
    w::EditText title;
    title.id = 8;
    title.bounds = {0, px(80), 0, px(16)};
    title.hasText = m.titleText != nullptr;
    if (m.titleText != nullptr) title.text = m.titleText;
    t.add(37, w::defineEditText(title));

    w::TagList panel;
    placeIn(panel, 1, 1, 0, 0);
    placeIn(panel, 8, 2, 10, 4, "Title");
    placeIn(panel, 4, 3, 10, 30, "OK");
    placeIn(panel, 7, 4, m.cancelX, 30, "Cancel");
    if (m.shine) placeIn(panel, 9, 5, m.shineX, m.shineY);
    panel.showFrame();
    if (m.frames > 1) {
        placeIn(panel, 11, 1, 0, 0, "", true);
        if (m.okMoves) placeIn(panel, -1, 3, 12, 32, "", true);
        if (m.shineMoves) placeIn(panel, -1, 5, m.shineX + 2, m.shineY - 2, "", true);
        panel.showFrame();
    }
    t.add(39, w::defineSprite(10, static_cast<std::uint16_t>(m.frames), panel));
    if (m.scalingGrid) t.add(78, w::defineScalingGrid(10, {px(5), px(95), px(5), px(55)}));
    if (m.className != nullptr) t.add(76, w::linkage({{10, m.className}}));

    w::Place p;
    p.character = 10;
    p.depth = 1;
    p.matrix = m.matrix;
    p.name = "Panel";
    if (m.colorTransform != nullptr) {
        p.hasColorTransform = true;
        p.colorTransform = *m.colorTransform;
    }
    if (m.blur) p.filters.push_back(w::blurFilter(2, 2, 1));
    if (m.shadow) {
        p.filters.push_back(
            w::dropShadowFilter({0, 0, 0, 255}, 3, 3, 0.785398, 4, 1, false, false, false, 1));
    }
    p.blendMode = m.blendMode;
    t.add(w::placeTag(p), w::placeObject2or3(p));
    t.showFrame();
    return w::movie(10, 200, 120, 30, 1, t, w::Compression::None);
}

using scenetest::bundleText;

// Where on the stage a node's image starts, and its accumulated scale.
struct Placed {
    double x = 0, y = 0, scale = 1;
};
Placed placedAt(const shim::YoxiObjectNode& n) {
    const shim::NodeRef parent = n.parent.lock();
    if (!parent || parent->name == u"root") return {n.x, n.y, n.scaleX};
    const Placed p = placedAt(*parent);
    return {p.x + n.x * p.scale, p.y + n.y * p.scale, p.scale * n.scaleX};
}

// The pixel of a node's own image (frame 1) that the library draws at a
// point of the stage.
Px nodePixelAt(const shim::YoxiObjectNode& n, const std::map<std::string, swf::SwfImage>& images,
               double stageX, double stageY) {
    std::string path = n.image;
    if (path.size() > 4 && path.substr(path.size() - 4) != ".png") path += "/1.png";
    const auto it = images.find(path);
    if (it == images.end()) return {-1};
    const Placed p = placedAt(n);
    return scenetest::pixelAt(it->second, static_cast<int>(std::floor((stageX - p.x) / p.scale)),
                              static_cast<int>(std::floor((stageY - p.y) / p.scale)));
}

TEST(NamedParts, BecomeChildNodesWhereTheBundleCanHoldThem) {
    const w::ColorTransform redOnly{256, 0, 0, 256, 0, 0, 0, 0};
    const w::ColorTransform halfAlpha{256, 256, 256, 128, 0, 0, 0, 0};
    PanelMovie farShine;  // moving in the corner, over no part
    farShine.frames = 2;
    farShine.shine = farShine.shineMoves = true;
    farShine.shineX = 88;
    farShine.shineY = 46;
    PanelMovie titled = farShine;
    titled.titleText = "Hi";
    const struct {
        const char* route;
        PanelMovie movie;
        bool parts;  // Title, OK and Cancel are child nodes of Panel
        std::vector<std::string> baked, flattened, drawnUnder;
        bool looksLikeTheMovie;  // the scene drawn is the movie's first frame
        // Drawn whole, but for the title's field: its node is Panel's child.
        bool titleApart = false;
    } cases[] = {
        {"one frame", {}, true, {}, {}, {}, true},
        {"one frame, scaled",
         {1, false, false, false, w::Matrix::scale(2, 1.5, px(10), px(10))},
         true,
         {},
         {},
         {},
         true},
        {"one frame, colour transform",
         {1, false, false, false, w::Matrix::translate(px(20), px(20)), &redOnly},
         true,
         {},
         {},
         {},
         true},
        {"two frames", {2}, true, {}, {}, {}, true},
        {"two frames, colour transform",
         {2, false, false, false, w::Matrix::translate(px(20), px(20)), &redOnly},
         true,
         {},
         {},
         {},
         true},
        {"two frames, a steady part above OK", {2, true}, true, {}, {}, {}, true},
        // What moves above the parts stays in the frames, drawn under them.
        {"two frames, a moving part above OK",
         {2, true, true},
         true,
         {},
         {},
         {"Panel's frames change above Panel/OK, which is drawn over them"},
         false},
        {"two frames, a moving part above that meets no part", farShine, true, {}, {}, {}, true},
        // The title's text is the node's label: no image holds it.
        {"two frames, a titled panel", titled, true, {}, {}, {}, false},
        // A part that moves stays in the frames; its drawing is kept.
        // The title it moves over inks nothing.
        {"two frames, OK moves",
         {2, false, false, true},
         false,
         {},
         {"Panel/OK (changes from frame to frame)"},
         {},
         true},
        {"rotated",
         {1, false, false, false, {0.8, 0.6, -0.6, 0.8, px(60), px(10)}},
         false,
         {"Panel (rotation or skew)"},
         {"Panel/Title (drawn into Panel's image: rotation or skew)",
          "Panel/OK (drawn into Panel's image: rotation or skew)",
          "Panel/Cancel (drawn into Panel's image: rotation or skew)"},
         {},
         true},
        {"mirrored",
         {1, false, false, false, {-1, 0, 0, 1, px(150), px(20)}},
         false,
         {"Panel (mirrored)"},
         {"Panel/Title (drawn into Panel's image: mirrored)",
          "Panel/OK (drawn into Panel's image: mirrored)",
          "Panel/Cancel (drawn into Panel's image: mirrored)"},
         {},
         true},
        {"filters",
         {1, false, false, false, w::Matrix::translate(px(20), px(20)), nullptr, true},
         false,
         {"Panel (filters over named children)"},
         {"Panel/OK (drawn into Panel's image: filters over named children)",
          "Panel/Cancel (drawn into Panel's image: filters over named children)"},
         {},
         true,
         true},
        // The title's text is the label of its node, not in the panel's image.
        {"filters, a titled panel",
         {1, false, false, false, w::Matrix::translate(px(20), px(20)), nullptr, true, -1, false,
          nullptr, 35, 28, "Hi"},
         false,
         {"Panel (filters over named children)"},
         {"Panel/OK (drawn into Panel's image: filters over named children)",
          "Panel/Cancel (drawn into Panel's image: filters over named children)"},
         {},
         false,
         true},
        // A drop shadow lies under the panel's content: the panel's image
        // holds it (Cancel's too, where Cancel juts out of the background)
        // and the background, the parts are drawn over them.
        {"a drop shadow",
         {1, false, false, false, w::Matrix::translate(px(20), px(20)), nullptr, false, -1, false,
          nullptr, 35, 28, nullptr, true, 80},
         true,
         {},
         {},
         {},
         true},
        // Unnamed content above a part keeps the parts in the image.
        {"a drop shadow, a steady part above OK",
         {1, true, false, false, w::Matrix::translate(px(20), px(20)), nullptr, false, -1, false,
          nullptr, 35, 28, nullptr, true},
         false,
         {"Panel (filters over named children)"},
         {"Panel/OK (drawn into Panel's image: filters over named children)",
          "Panel/Cancel (drawn into Panel's image: filters over named children)"},
         {},
         true,
         true},
        // Faded, a filtered panel is faded as one picture: its parts stay in
        // it (apart, each would be faded over what lies under it).
        {"a drop shadow, faded",
         {1, false, false, false, w::Matrix::translate(px(20), px(20)), &halfAlpha, false, -1,
          false, nullptr, 35, 28, nullptr, true},
         false,
         {"Panel (filters over named children)"},
         {"Panel/OK (drawn into Panel's image: filters over named children)",
          "Panel/Cancel (drawn into Panel's image: filters over named children)"},
         {},
         true,
         true},
        // A filtered panel's frames keep its buttons, not its title.
        {"two frames, filters",
         {2, false, false, false, w::Matrix::translate(px(20), px(20)), nullptr, true},
         false,
         {},
         {"Panel/OK (drawn into Panel's frames: filters over named children)",
          "Panel/Cancel (drawn into Panel's frames: filters over named children)"},
         {},
         true,
         true},
        {"blend mode",
         {1, false, false, false, w::Matrix::translate(px(20), px(20)), nullptr, false, 3},
         false,
         {"Panel (a blend mode over named children)"},
         {"Panel/OK (drawn into Panel's image: a blend mode over named children)",
          "Panel/Cancel (drawn into Panel's image: a blend mode over named children)"},
         {},
         false,
         true},
        {"scaled 9-slice",
         {1, false, false, false, w::Matrix::scale(1.5, 1.5, px(10), px(10)), nullptr, false, -1,
          true},
         false,
         {"Panel (scaling grid)"},
         {"Panel/Title (drawn into Panel's image: scaling grid)",
          "Panel/OK (drawn into Panel's image: scaling grid)",
          "Panel/Cancel (drawn into Panel's image: scaling grid)"},
         {},
         true},
        {"two frames, scaled 9-slice",
         {2, false, false, false, w::Matrix::scale(1.5, 1.5, px(10), px(10)), nullptr, false, -1,
          true},
         false,
         {"Panel (scaling grid)"},
         {"Panel/Title (drawn into Panel's frames: scaling grid)",
          "Panel/OK (drawn into Panel's frames: scaling grid)",
          "Panel/Cancel (drawn into Panel's frames: scaling grid)"},
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        const w::Bytes file = panelMovie(c.movie);
        const swf::SwfMovie movie = swf::readSwfMovie(file.data(), file.size());
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "P");
        EXPECT_EQ(scene.baked, c.baked);
        EXPECT_EQ(scene.flattenedNames, c.flattened);
        EXPECT_EQ(scene.drawnUnder, c.drawnUnder);
        EXPECT_EQ(scene.textsDrawnWithGlyphs + scene.textsDrawnWithPlainFont,
                  c.parts || c.titleApart || c.movie.titleText == nullptr ? 0 : 1);

        // The game's T line on Panel.Title labels the title's node.
        const shim::NodeRef root = shim::makeObjectNode();
        shim::loadSceneBundleText(root, bundleText(scene) + "T\tPanel.Title\tHello\n");
        ASSERT_EQ(root->children.size(), 1u);
        const shim::NodeRef panel = root->findChild(u"Panel");
        ASSERT_NE(panel, nullptr);
        std::map<std::string, swf::SwfImage> images;
        for (const auto& i : scene.images) images[i.path] = i.image;
        const shim::NodeRef title = panel->findChild(u"Title");
        const shim::NodeRef ok = panel->findChild(u"OK");
        const shim::NodeRef cancel = panel->findChild(u"Cancel");
        if (c.titleApart) {
            // The buttons stay in the panel's image; the title is a node on
            // its field (the panel at 20,20, the field at 10,4 in it), which
            // the game's label reaches.
            EXPECT_EQ(ok, nullptr);
            EXPECT_EQ(cancel, nullptr);
            EXPECT_EQ(scene.namedParts, (std::vector<std::string>{"Panel/Title"}));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->image, "");
            const Placed at = placedAt(*title);
            EXPECT_DOUBLE_EQ(at.x, 30);
            EXPECT_DOUBLE_EQ(at.y, 24);
            EXPECT_DOUBLE_EQ(at.scale, 1);
            const shim::NodeValue* label = title->findProperty(u"label");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->string, u"Hello");
            EXPECT_NE(bundleText(scene).find("\nS\tPanel.Title\t"), std::string::npos);
            // The panel's image still holds the buttons, with its filters.
            EXPECT_NE(panel->image, "");
        } else if (!c.parts) {
            EXPECT_EQ(cancel != nullptr, c.movie.okMoves);
            EXPECT_EQ(scene.namedParts.size(), c.movie.okMoves ? 2u : 0u);
        } else {
            EXPECT_EQ(scene.namedParts,
                      (std::vector<std::string>{"Panel/Title", "Panel/OK", "Panel/Cancel"}));
            ASSERT_NE(title, nullptr);
            ASSERT_NE(ok, nullptr);
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(title->image, "");
            const shim::NodeValue* label = title->findProperty(u"label");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->string, u"Hello");
            EXPECT_NE(bundleText(scene).find("\nS\tPanel.Title\t"), std::string::npos);
            // The buttons keep their own frame directories.
            EXPECT_EQ(ok->image, "uiassets/scenes/P/Panel_OK");
            EXPECT_EQ(ok->totalFrames, 2);
            EXPECT_EQ(cancel->image, "uiassets/scenes/P/Panel_Cancel");
            // Where a button lies, the image under it shows the background
            // (in the panel's colour transform), not the button.
            // (The panel's own node holds its image when it has frames or
            // a shadow under its parts, else an unnamed child does.)
            const bool own = c.movie.frames > 1 || c.movie.shadow;
            const shim::NodeRef under = own ? panel : panel->children.at(0);
            EXPECT_EQ(under->name, own ? u"Panel" : u"");
            const Placed at = placedAt(*ok);
            const Px background =
                c.movie.colorTransform != nullptr ? Px{128, 0, 0, 255} : Px{128, 128, 128, 255};
            EXPECT_EQ(nodePixelAt(*under, images, at.x + 5 * at.scale, at.y + 5 * at.scale),
                      background);
            EXPECT_EQ(nodePixelAt(*ok, images, at.x + 5 * at.scale, at.y + 5 * at.scale),
                      (Px{255, 0, 0, 255}));
            const Px green =
                c.movie.colorTransform != nullptr ? Px{0, 0, 0, 255} : Px{0, 200, 0, 255};
            const Placed at2 = placedAt(*cancel);
            EXPECT_EQ(nodePixelAt(*cancel, images, at2.x + 2, at2.y + 2), green);
            if (c.movie.shadow) {
                // Below where Cancel juts out of the background (stage 120
                // to 130, its bottom at 62), its shadow is in Panel's image.
                const Px shade = nodePixelAt(*panel, images, 125, 64);
                ASSERT_EQ(shade.size(), 4u);
                EXPECT_GT(shade[3], 128);
                EXPECT_LT(shade[0], 64);
            }
        }
        if (c.movie.shine && !c.movie.shineMoves && c.parts) {
            // The steady square above OK is a node of its own after OK's.
            ASSERT_EQ(panel->children.size(), 4u);
            EXPECT_EQ(panel->children[3]->image, "uiassets/scenes/P/Panel_layer5.png");
        }
        if (!c.looksLikeTheMovie) continue;
        // Drawn by the library's rules, the scene is the movie's first frame.
        const swf::SwfImage drawn = scenetest::drawScene(*root, 200, 120, images);
        const swf::SwfImage frame = swf::renderFrame(movie, 0);
        ASSERT_EQ(frame.rgba.size(), drawn.rgba.size());
        int differing = 0;
        for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
            for (int k = 0; k < 4; ++k) {
                if (std::abs(frame.rgba[i + k] - drawn.rgba[i + k]) > 3) {
                    ++differing;
                    break;
                }
            }
        }
        // Only the edges of scaled or rotated images may differ (nearest
        // sampling against the movie's vectors).
        EXPECT_LT(differing, 120) << differing << " pixels differ";
    }
}

// The report line names the parts that became child nodes, those drawn
// over what changes above them and those left in the frames; a symbol
// (drawn whole, for the author to place) names the parts drawn into it.
class NamedPartsFiles : public GameDirTest {
protected:
    yoxi_import::MovieResult import(const PanelMovie& m, bool dryRun = false) {
        const fs::path file = root_ / "Menu.swf";
        const w::Bytes bytes = panelMovie(m);
        spit(file, std::string(bytes.begin(), bytes.end()));
        yoxi_import::ImportOptions o;
        o.dryRun = dryRun;
        return yoxi_import::importMovieFile(game_.string(), file.string(), o);
    }
};

TEST_F(NamedPartsFiles, TheReportNamesTheParts) {
    const struct {
        PanelMovie movie;
        const char* said;
    } cases[] = {
        {{2}, "; named parts: Panel/Title, Panel/OK, Panel/Cancel"},
        {{2, true, true},
         "; named parts: Panel/Title, Panel/OK, Panel/Cancel; drawn under: Panel's frames change "
         "above Panel/OK, which is drawn over them"},
        {{2, false, false, true},
         "; named parts: Panel/Title, Panel/Cancel; flattened: Panel/OK (changes from frame to "
         "frame)"},
        {{1, false, false, false, {0.8, 0.6, -0.6, 0.8, px(60), px(10)}},
         "; baked: Panel (rotation or skew); flattened: Panel/Title (drawn into Panel's image: "
         "rotation or skew); flattened: Panel/OK"},
        {{1, false, false, false, w::Matrix::translate(px(20), px(20)), nullptr, false, 3},
         "; not blended with what lies under it: Panel (multiply)"},
        {{1, false, false, false, w::Matrix::translate(px(20), px(20)), nullptr, true},
         "; baked: Panel (filters over named children); named parts: Panel/Title; flattened: "
         "Panel/OK (drawn into Panel's image: filters over named children); flattened: "
         "Panel/Cancel"},
    };
    for (const auto& c : cases) {
        const yoxi_import::MovieResult r = import(c.movie, true);
        ASSERT_TRUE(r.ok) << r.line;
        EXPECT_NE(r.line.find(c.said), std::string::npos) << r.line;
    }
    PanelMovie linked;
    linked.className = "ui.Panel";
    const yoxi_import::MovieResult r = import(linked, true);
    ASSERT_TRUE(r.ok) << r.line;
    ASSERT_EQ(r.symbolLines.size(), 1u);
    EXPECT_EQ(r.symbolLines[0],
              "  symbol ui.Panel (character 10): uiassets/scenes/Menu/symbols/ui.Panel.png, "
              "100x60, registration point 0,0, named parts drawn in: Title, OK, Cancel");
}

// Imported again, the author's changes to the panel's line and to a part's
// line, and a text line on a part, stay as the author left them.
TEST_F(NamedPartsFiles, TheAuthorsEditsOfThePanelAndItsPartsSurviveAnImport) {
    PanelMovie m;
    m.frames = 2;
    ASSERT_TRUE(import(m).ok);
    const fs::path bundle = game_ / "uiassets/scenes/Menu.scene";
    std::string text = slurp(bundle);
    for (const auto& e : std::vector<std::pair<std::string, std::string>>{
             {"\tPanel\tuiassets/scenes/Menu/Panel\t2\t20\t20\t",
              "\tPanel\tuiassets/scenes/Menu/Panel\t2\t25\t20\t"},
             {"\tOK\tuiassets/scenes/Menu/Panel_OK\t2\t10\t30\t",
              "\tOK\tuiassets/scenes/Menu/Panel_OK\t2\t12\t33\t"}}) {
        const std::size_t at = text.find(e.first);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, e.first.size(), e.second);
    }
    text += "T\tPanel.Title\tWelcome\n";
    spit(bundle, text);
    const yoxi_import::MovieResult again = import(m);
    ASSERT_TRUE(again.ok) << again.line;
    EXPECT_NE(again.line.find("kept 3 of your lines (2 changed)"), std::string::npos) << again.line;
    EXPECT_EQ(slurp(bundle), text);
    const shim::NodeRef root = shim::makeObjectNode();
    shim::loadSceneBundleText(root, slurp(bundle));
    const shim::NodeRef panel = root->findChild(u"Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->x, 25);
    ASSERT_NE(panel->findChild(u"OK"), nullptr);
    EXPECT_EQ(panel->findChild(u"OK")->y, 33);
    ASSERT_NE(panel->findChild(u"Title"), nullptr);
    const shim::NodeValue* label = panel->findChild(u"Title")->findProperty(u"label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string, u"Welcome");
}

}  // namespace
