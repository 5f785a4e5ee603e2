// The import tool on movies written by the project's writer: which
// placements become nodes and images, that the library's bundle loader reads
// the bundle back and its drawing rules put every image where the movie
// shows it, the registry row, and the tool's care with the game directory.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game_dir.h"
#include "game_dir_fixture.h"
#include "movie_identity.h"
#include "object_node.h"
#include "scene_bundle.h"
#include "scene_compositing.h"
#include "scene_import.h"
#include "scene_registry.h"
#include "stb_image_decoder.h"
#include "swf_error.h"
#include "swf_movie.h"
#include "swf_raster.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
namespace fs = std::filesystem;
using Px = std::vector<int>;

using swftest::place;
using swftest::px;
using swftest::rectShape;
using swftest::styledFieldsMovie;

// A small menu: a background and a logo (unnamed), a two-state button, a
// panel sprite holding a named title and an unnamed frame, a rotated knob,
// a masked stripe, a text field, a three-frame spinner and, scaled by 2, a
// named badge.
w::Bytes menuMovie(w::Compression c = w::Compression::Zlib) {
    w::TagList t;
    t.add(32, rectShape(1, {40, 40, 80, 255}, 0, 0, 200, 150));  // background
    t.add(32, rectShape(2, {250, 250, 0, 255}, 0, 0, 20, 10));   // logo
    t.add(32, rectShape(3, {255, 0, 0, 255}, 0, 0, 40, 12));     // button up
    t.add(32, rectShape(4, {0, 0, 255, 255}, -2, -2, 44, 16));   // button over
    w::ButtonRecord up, over;
    up.up = up.hit = true;
    up.character = 3;
    over.over = true;
    over.character = 4;
    t.add(34, w::defineButton(5, 2, {up, over}));
    t.add(32, rectShape(6, {0, 200, 0, 255}, 0, 0, 30, 8));       // title
    t.add(32, rectShape(7, {200, 200, 200, 255}, 0, 0, 50, 30));  // panel frame
    w::TagList panel;
    place(panel, 7, 1);
    place(panel, 6, 2, w::Matrix::translate(px(10), px(4)), "Title");
    panel.showFrame();
    t.add(39, w::defineSprite(8, 1, panel));
    t.add(32, rectShape(9, {255, 128, 0, 255}, -5, -5, 10, 10));  // knob
    t.add(32, rectShape(10, {0, 0, 0, 255}, 0, 0, 10, 40));       // mask
    t.add(32, rectShape(11, {255, 255, 255, 255}, 0, 0, 60, 6));  // stripe
    w::EditText e;
    e.id = 12;
    e.bounds = {px(2), px(80), px(1), px(20)};
    e.text = "Score: 0";
    e.variable = "";
    t.add(37, w::defineEditText(e));
    w::TagList spin;
    place(spin, 2, 1);
    spin.showFrame();
    w::Place moved;
    moved.depth = 1;
    moved.move = true;
    moved.matrix = w::Matrix::translate(px(5), 0);
    spin.add(26, w::placeObject2or3(moved));
    spin.showFrame();
    spin.add(26, w::placeObject2or3(moved));
    spin.showFrame();
    t.add(39, w::defineSprite(13, 3, spin));
    t.add(76, w::linkage({{5, "ui.PlayButton"}}));

    place(t, 1, 1);
    place(t, 2, 2, w::Matrix::translate(px(5), px(5)));
    place(t, 5, 3, w::Matrix::translate(px(80), px(20)), "PlayButton");
    place(t, 8, 4, w::Matrix::translate(px(10), px(60)), "Panel");
    place(t, 9, 5, {0.7071, 0.7071, -0.7071, 0.7071, px(170), px(20)}, "Knob");
    place(t, 10, 6, w::Matrix::translate(px(100), px(90)), "", 7);
    place(t, 11, 7, w::Matrix::translate(px(80), px(100)));
    place(t, 12, 8, w::Matrix::translate(px(100), px(120)), "Score");
    place(t, 13, 9, w::Matrix::translate(px(150), px(60)), "Spinner");
    place(t, 2, 10, w::Matrix::scale(2, 2, px(140), px(120)), "Badge");
    t.showFrame();
    return w::movie(10, 200, 150, 30, 1, t, c);
}

swf::SwfMovie read(const w::Bytes& file) { return swf::readSwfMovie(file.data(), file.size()); }

// Which sprites play: named ones of three or more frames, looping unless the
// last frame stops; not those whose frames are a control's states, not
// shorter or unnamed ones.
TEST(SceneImport, SpritesOfThreeOrMoreFramesPlay) {
    const w::Bytes stop = {0x07, 0x00};                           // ActionStop, end
    const w::Bytes jumpThenStop = {0x81, 0x02, 0x00, 0x07, 0x00,  // GotoFrame 7 (not a stop)
                                   0x07, 0x00};
    const w::Bytes noStop = {0x81, 0x02, 0x00, 0x07, 0x00, 0x00};
    const struct {
        const char* name;
        int frames;
        std::vector<std::string> labels;  // on the first frame
        w::Bytes lastFrameActions;        // a DoAction on the last frame
        const char* expected;             // the P line, or null
    } cases[] = {
        {"Loop", 3, {}, {}, "P\tLoop\t24\tloop"},
        {"Intro", 4, {}, stop, "P\tIntro\t24\tonce"},
        {"Skips", 3, {}, jumpThenStop, "P\tSkips\t24\tonce"},
        {"Goes", 3, {}, noStop, "P\tGoes\t24\tloop"},
        {"Hover", 3, {"_up"}, {}, nullptr},
        {"Toggle", 2, {}, {}, nullptr},
        {"", 3, {}, {}, nullptr},
    };
    for (const auto& c : cases) {
        w::TagList t;
        t.add(32, rectShape(1, {250, 250, 0, 255}, 0, 0, 20, 10));
        w::TagList sprite;
        for (int f = 0; f < c.frames; ++f) {
            if (f == 0) {
                for (const std::string& label : c.labels) sprite.add(43, w::frameLabel(label));
            }
            w::Place p;
            p.depth = 1;
            p.character = f == 0 ? 1 : -1;
            p.move = f > 0;
            p.matrix = w::Matrix::translate(px(5 * f), 0);
            sprite.add(26, w::placeObject2or3(p));
            if (f == c.frames - 1 && !c.lastFrameActions.empty())
                sprite.add(12, c.lastFrameActions);
            sprite.showFrame();
        }
        t.add(39, w::defineSprite(2, static_cast<std::uint16_t>(c.frames), sprite));
        place(t, 2, 1, w::Matrix::translate(px(10), px(10)), c.name);
        t.showFrame();
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(
            read(w::movie(10, 100, 100, 24, 1, t, w::Compression::None)), "S");
        const auto play = std::find_if(scene.bundleLines.begin(), scene.bundleLines.end(),
                                       [](const std::string& l) { return l.rfind("P\t", 0) == 0; });
        if (c.expected == nullptr) {
            EXPECT_EQ(play, scene.bundleLines.end()) << c.name << ": " << *play;
        } else {
            ASSERT_NE(play, scene.bundleLines.end()) << c.name;
            EXPECT_EQ(*play, c.expected);
            EXPECT_EQ(play, scene.bundleLines.end() - 1) << "after the node lines";
        }
    }
}

Px at(const swf::SwfImage& img, int x, int y) { return scenetest::pixelAt(img, x, y); }
using scenetest::bundleText;

TEST(SceneImport, NamesBecomeNodesAndUnnamedRunsBecomeImages) {
    const swf::SwfMovie movie = read(menuMovie());
    const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "Menu");
    const std::vector<std::string> expected = {
        "N\t0\t-\t-\t-\tuiassets/scenes/Menu/layer1.png\t1\t0\t0\t1\t1",
        "N\t0\t5\tui.PlayButton\tPlayButton\tuiassets/scenes/Menu/PlayButton\t2\t78\t18\t1\t1",
        "N\t0\t8\t-\tPanel\t-\t1\t10\t60\t1\t1",
        "N\t1\t-\t-\t-\tuiassets/scenes/Menu/Panel_layer1.png\t1\t0\t0\t1\t1",
        "N\t1\t6\t-\tTitle\tuiassets/scenes/Menu/Panel_Title.png\t1\t10\t4\t1\t1",
        "N\t0\t9\t-\tKnob\tuiassets/scenes/Menu/Knob.png\t1\t162\t12\t1\t1",
        "N\t0\t-\t-\t-\tuiassets/scenes/Menu/layer6.png\t1\t100\t100\t1\t1",
        "N\t0\t12\t-\tScore\t-\t1\t102\t121\t1\t1",
        "N\t0\t13\t-\tSpinner\tuiassets/scenes/Menu/Spinner\t3\t150\t60\t1\t1",
        "N\t0\t2\t-\tBadge\tuiassets/scenes/Menu/Badge.png\t1\t140\t120\t2\t2",
        "T\tScore\tScore: 0",
        "S\tScore\tsize=12\tcolor=#000000\talign=left\tvalign=top\tbox=2,2,74,15\twrap=off",
        "P\tSpinner\t30\tloop",  // three frames at the movie's rate
    };
    EXPECT_EQ(scene.bundleLines, expected);
    EXPECT_EQ(scene.nodes, 10);
    EXPECT_EQ(scene.namedNodes, 7);
    EXPECT_EQ(scene.frameDirectories, 2);
    ASSERT_EQ(scene.texts.size(), 1u);
    EXPECT_EQ(scene.texts[0], (std::pair<std::string, std::string>{"Score", "Score: 0"}));
    ASSERT_EQ(scene.baked.size(), 1u);
    EXPECT_EQ(scene.baked[0], "Knob (rotation or skew)");

    std::map<std::string, swf::SwfImage> images;
    for (const auto& i : scene.images) images[i.path] = i.image;
    // The button's states share one canvas: up (red) inside over (blue).
    const swf::SwfImage& up = images.at("uiassets/scenes/Menu/PlayButton/1.png");
    const swf::SwfImage& over = images.at("uiassets/scenes/Menu/PlayButton/2.png");
    EXPECT_EQ(up.width, 44);
    EXPECT_EQ(over.width, 44);
    EXPECT_EQ(at(up, 0, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(up, 2, 2), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(over, 0, 0), (Px{0, 0, 255, 255}));
    // The spinner's frames: the logo moves right by 5 pixels each frame.
    EXPECT_EQ(at(images.at("uiassets/scenes/Menu/Spinner/1.png"), 0, 0), (Px{250, 250, 0, 255}));
    EXPECT_EQ(at(images.at("uiassets/scenes/Menu/Spinner/3.png"), 0, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(images.at("uiassets/scenes/Menu/Spinner/3.png"), 10, 0), (Px{250, 250, 0, 255}));
    // The mask cuts the stripe (x 80..140) to x 100..110.
    const swf::SwfImage& stripe = images.at("uiassets/scenes/Menu/layer6.png");
    EXPECT_EQ(stripe.width, 10);
    EXPECT_EQ(at(stripe, 5, 2), (Px{255, 255, 255, 255}));
}

TEST(SceneImport, TheLibraryReadsTheBundleAndDrawsTheMovie) {
    const swf::SwfMovie movie = read(menuMovie());
    const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "Menu");
    const shim::NodeRef root = shim::makeObjectNode();
    EXPECT_EQ(shim::loadSceneBundleText(root, bundleText(scene)), 10);
    ASSERT_EQ(root->children.size(), 8u);
    ASSERT_NE(root->findChild(u"Score"), nullptr);
    const shim::NodeValue* score = root->findChild(u"Score")->findProperty(u"label");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->string, u"Score: 0");
    const shim::NodeRef button = root->findChild(u"PlayButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->totalFrames, 2);
    EXPECT_EQ(button->image, "uiassets/scenes/Menu/PlayButton");
    const shim::NodeRef panel = root->findChild(u"Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->findChild(u"Title"), nullptr);
    EXPECT_EQ(panel->findChild(u"Title")->x, 10);
    EXPECT_EQ(root->findChild(u"Badge")->scaleX, 2);

    // Drawn by the rules of scene drawing, the scene matches the movie's
    // first frame wherever the movie is drawn (named text fields aside, which
    // the library labels instead).
    std::map<std::string, swf::SwfImage> images;
    for (const auto& i : scene.images) images[i.path] = i.image;
    const swf::SwfImage canvas = scenetest::drawScene(*root, 200, 150, images);
    // The first frame without its named text field, whose text the library
    // draws as the node's label.
    std::vector<swf::SwfPlacement> shown;
    for (const swf::SwfPlacement& p : swf::placementsOf(movie.timeline.displayList(0))) {
        if (p.name.empty() || movie.kindOf(p.characterId) != swf::SwfCharacterKind::EditText) {
            shown.push_back(p);
        }
    }
    ASSERT_EQ(shown.size(), 9u);
    const swf::SwfRenderer renderer(movie);
    const swf::SwfImage flat = swf::rasterize(
        [&](cairo_t* cr) {
            renderer.drawPlacements(cr, shown, swf::SwfMatrix{0.05, 0, 0, 0.05, 0, 0},
                                    swf::SwfColorTransform{});
        },
        0, 0, 200, 150);
    ASSERT_EQ(flat.width, 200);
    long long total = 0;
    int worst = 0;
    for (std::size_t i = 0; i < flat.rgba.size(); ++i) {
        const int d = std::abs(flat.rgba[i] - canvas.rgba[i]);
        total += d;
        worst = std::max(worst, d);
    }
    const double mean = static_cast<double>(total) / static_cast<double>(flat.rgba.size());
    EXPECT_LT(mean, 0.05) << "worst channel difference " << worst;
    for (const auto& point : std::vector<std::pair<int, int>>{
             {100, 26}, {25, 75}, {30, 66}, {170, 20}, {105, 102}, {150, 60}, {145, 125}}) {
        EXPECT_EQ(at(canvas, point.first, point.second), at(flat, point.first, point.second))
            << point.first << "," << point.second;
    }
}

class ImportFiles : public GameDirTest {
protected:
    void SetUp() override {
        GameDirTest::SetUp();
        movie_ = (root_ / "MainMenu.swf").string();
        const w::Bytes bytes = menuMovie();
        spit(movie_, std::string(bytes.begin(), bytes.end()));
    }

    yoxi_import::MovieResult import(yoxi_import::ImportOptions o = {}) {
        return yoxi_import::importMovieFile(game_.string(), movie_, o);
    }

    std::string movie_;
};

TEST_F(ImportFiles, WritesTheRowTheBundleAndTheImages) {
    spit(game_ / "uiassets/scenes.tsv", "# scenes\nOther\t10\t0\t1\t1\t1\tkept\n");
    const yoxi_import::MovieResult r = import();
    ASSERT_TRUE(r.ok) << r.line;
    // The images counted hold the linked ui.PlayButton's two frames, and the
    // frame directories counted its frame directory beside the nodes' two.
    EXPECT_EQ(r.line,
              "MainMenu: " + movie_ +
                  ": 10 nodes (7 named), 13 images (3 frame directories), 1 texts, 1 symbols; "
                  "skipped: nothing; plays: Spinner (loop); baked: Knob (rotation or skew); "
                  "named parts: Panel/Title");
    const std::string movie = slurp(movie_);
    const std::uint32_t crc =
        shim::movieCrc32(movie.data(), static_cast<std::uint32_t>(movie.size()));
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "%08X", crc);
    const std::string row = "MainMenu\t" + std::to_string(movie.size()) + "\t" + crcText +
                            "\t200\t150\t30\timported from MainMenu.swf\n";
    EXPECT_EQ(slurp(game_ / "uiassets/scenes.tsv"),
              "# scenes\nOther\t10\t0\t1\t1\t1\tkept\n" + row);
    const std::string bundle = slurp(game_ / "uiassets/scenes/MainMenu.scene");
    EXPECT_EQ(bundle.substr(0, bundle.find('\n')),
              "# yoxi_import: imported from MainMenu.swf; what you change or add in this file is "
              "kept when the movie is imported again");
    const shim::NodeRef root = shim::makeObjectNode();
    EXPECT_EQ(shim::loadSceneBundleText(root, bundle), 10);
    EXPECT_TRUE(fs::exists(game_ / "uiassets/scenes/MainMenu/PlayButton/2.png"));
    EXPECT_TRUE(fs::exists(game_ / "uiassets/scenes/MainMenu/Panel_Title.png"));

    // Importing again (a changed movie) replaces the row, adds none.
    const w::Bytes other = menuMovie(w::Compression::Lzma);
    spit(movie_, std::string(other.begin(), other.end()));
    ASSERT_TRUE(import().ok);
    const std::string registry = slurp(game_ / "uiassets/scenes.tsv");
    const std::string kept = "# scenes\nOther\t10\t0\t1\t1\t1\tkept\n";
    EXPECT_EQ(registry.find("MainMenu\t" + std::to_string(other.size()) + "\t"), kept.size())
        << registry;
    EXPECT_EQ(registry.find("\nMainMenu\t", kept.size()), std::string::npos);
}

// A node line renamed by hand is the author's: it stays, and the movie's
// node of the old name stays removed unless forced.
TEST_F(ImportFiles, KeepsHandEditedBundlesAndForceRestoresTheImportersLines) {
    ASSERT_TRUE(import().ok);
    const fs::path bundle = game_ / "uiassets/scenes/MainMenu.scene";
    const std::string imported = slurp(bundle);
    const std::size_t at = imported.find("\tKnob\t");
    ASSERT_NE(at, std::string::npos);
    std::string edited = imported;
    edited.replace(at, 6, "\tDial\t");
    spit(bundle, edited);
    const yoxi_import::MovieResult kept = import();
    ASSERT_TRUE(kept.ok) << kept.line;
    EXPECT_NE(kept.line.find("kept 1 of your lines (0 changed), 0 updated, 0 added, 0 dropped"),
              std::string::npos)
        << kept.line;
    EXPECT_EQ(slurp(bundle), edited);
    yoxi_import::ImportOptions force;
    force.force = true;
    const yoxi_import::MovieResult forced = import(force);
    ASSERT_TRUE(forced.ok) << forced.line;
    EXPECT_NE(forced.line.find("kept 1 of your lines (0 changed), 0 updated, 1 added, 0 dropped"),
              std::string::npos)
        << forced.line;
    const shim::NodeRef root = shim::makeObjectNode();
    shim::loadSceneBundleText(root, slurp(bundle));
    EXPECT_TRUE(root->findChild(u"Knob"));
    EXPECT_TRUE(root->findChild(u"Dial"));
}

// The author's lines after the importer's (navigation, comments) are no
// edit: a new import keeps them, forced or not.
TEST_F(ImportFiles, KeepsTheAuthorsLinesOnReimport) {
    ASSERT_TRUE(import().ok);
    const fs::path bundle = game_ / "uiassets/scenes/MainMenu.scene";
    const std::string authors = "V\tPlayButton\t-\tPanel\t-\t-\n# the panel is below\n";
    spit(bundle, slurp(bundle) + authors);
    // A changed movie, imported again: the new node lines, the same author's lines.
    const w::Bytes other = menuMovie(w::Compression::Lzma);
    spit(movie_, std::string(other.begin(), other.end()));
    const yoxi_import::MovieResult again = import();
    ASSERT_TRUE(again.ok) << again.line;
    std::string text = slurp(bundle);
    ASSERT_GE(text.size(), authors.size());
    EXPECT_EQ(text.substr(text.size() - authors.size()), authors);
    EXPECT_EQ(text.find(authors), text.rfind(authors));  // once, not appended twice
    yoxi_import::ImportOptions force;
    force.force = true;
    ASSERT_TRUE(import(force).ok);
    text = slurp(bundle);
    EXPECT_EQ(text.substr(text.size() - authors.size()), authors);
    // The library reads the link.
    const shim::NodeRef root = shim::makeObjectNode();
    shim::loadSceneBundleText(root, text);
    const shim::NodeValue* down = root->findChild(u"PlayButton")->findProperty(u"navDown");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->string, u"Panel");
}

// A row the author described keeps its description when the movie is
// imported again; a new row says where it came from.
TEST_F(ImportFiles, KeepsTheAuthorsDescriptionOfTheRow) {
    ASSERT_TRUE(import().ok);
    const fs::path registry = game_ / "uiassets/scenes.tsv";
    std::string rows = slurp(registry);
    const std::size_t doc = rows.find("imported from MainMenu.swf");
    ASSERT_NE(doc, std::string::npos) << rows;
    rows.replace(doc, std::string("imported from MainMenu.swf").size(), "title screen");
    spit(registry, rows);
    const w::Bytes other = menuMovie(w::Compression::None);
    spit(movie_, std::string(other.begin(), other.end()));
    ASSERT_TRUE(import().ok);
    const shim::SceneRecord r =
        shim::parseSceneRow(slurp(registry).substr(0, slurp(registry).find('\n')));
    EXPECT_EQ(r.doc, "title screen");
    EXPECT_EQ(r.movieSize, other.size());
}

TEST_F(ImportFiles, DryRunAndFlattenWriteOnlyWhatTheySay) {
    yoxi_import::ImportOptions dry;
    dry.dryRun = true;
    const yoxi_import::MovieResult r = import(dry);
    EXPECT_TRUE(r.ok);
    EXPECT_NE(r.line.find("(dry run)"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(game_));
    yoxi_import::ImportOptions flatten;
    flatten.flatten = true;
    EXPECT_TRUE(import(flatten).ok);
    EXPECT_TRUE(fs::exists(game_ / "uiassets/scenes/MainMenu/flatten.png"));
    EXPECT_FALSE(fs::exists(game_ / "uiassets/scenes.tsv"));
}

TEST_F(ImportFiles, RefusesBrokenMoviesAndWritingOutsideTheGame) {
    w::Bytes cut = menuMovie(w::Compression::None);
    cut.resize(cut.size() / 2);
    const std::string broken = (root_ / "Broken.swf").string();
    spit(broken, std::string(cut.begin(), cut.end()));
    const yoxi_import::MovieResult r = yoxi_import::importMovieFile(game_.string(), broken, {});
    EXPECT_FALSE(r.ok);
    const std::string want = "error: " + broken + ": truncated: the movie declares ";
    EXPECT_EQ(r.line.substr(0, want.size()), want);
    EXPECT_TRUE(fs::is_empty(game_));

    // uiassets leading out of the game directory through a link.
    fs::create_directories(root_ / "elsewhere");
    fs::create_directory_symlink(root_ / "elsewhere", game_ / "uiassets");
    const yoxi_import::MovieResult out = import();
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.line.find("would be written outside the game directory"), std::string::npos)
        << out.line;
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
}

// The command line: one line per movie, the others imported after a
// failure, and the exit code.
TEST_F(ImportFiles, TheToolReportsEachMovieAndFailsWhenOneFails) {
    const std::string broken = (root_ / "Broken.swf").string();
    spit(broken, "FWS\x0a\x10\x27\x01\x01 not really");
    const std::string out = (root_ / "out.txt").string();
    auto run = [&](const std::string& args) {
        const int status = std::system(
            (std::string(YOXI_IMPORT_TOOL) + " " + args + " > " + out + " 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(game_.string() + " " + broken + " " + movie_), 1);
    const std::string report = slurp(out);
    EXPECT_NE(report.find("error: " + broken +
                          ": truncated: the movie declares 16852752 bytes, the file has 19"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("MainMenu: " + movie_ + ": 10 nodes"), std::string::npos) << report;
    EXPECT_NE(report.find("\n  symbol ui.PlayButton (character 5): "
                          "uiassets/scenes/MainMenu/symbols/ui.PlayButton (2 frames), 44x16, "
                          "registration point 2,2\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("1 of 2 movies failed"), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(game_ / "uiassets/scenes/MainMenu.scene"));
    fs::remove(broken);
    EXPECT_EQ(run(game_.string() + " " + root_.string()), 0);  // a directory of movies
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(slurp(out).find("usage: yoxi_import"), std::string::npos);
    EXPECT_EQ(run("--bogus " + game_.string() + " " + movie_), 2);
}

// A bitmap whose image data cannot be decoded (here JPEG data that is only
// garbage after its start marker) costs that bitmap alone: the movie
// imports, the good bitmap's fill is drawn, the bad one's fill and its
// placement draw nothing (what lies below shows), and the movie's line
// names the bitmap and why.
TEST_F(GameDirTest, AnUndecodableBitmapIsLeftUndrawnAndTheMovieImports) {
    w::TagList t;
    t.add(32, rectShape(1, {0, 0, 255, 255}, 0, 0, 100, 40));  // background
    t.add(36, w::defineBitsLossless32(11, 1, 1, {0, 255, 0, 255}, true));
    t.add(21, w::defineBitsJpeg2(12, {0xFF, 0xD8, 0x13, 0x37, 0x00, 0x42, 0xFF, 0x10, 0x99}));
    auto filled = [&](std::uint16_t id, std::uint16_t bitmap, int x) {
        w::ShapeBuilder s(3);
        s.setFill1(s.bitmapFill(0x40, bitmap, w::Matrix::scale(20, 20)));
        s.rectangle(px(x), px(10), px(30), px(20));
        t.add(32, s.defineShape(id, {px(x), px(x + 30), px(10), px(30)}));
    };
    filled(2, 11, 10);
    filled(3, 12, 60);
    place(t, 1, 1);
    place(t, 2, 2);
    place(t, 3, 3);
    place(t, 12, 4, w::Matrix::translate(px(60), px(10)));  // the bitmap itself
    t.showFrame();
    const w::Bytes bytes = w::movie(10, 100, 40, 30, 1, t, w::Compression::Zlib);

    const swf::SwfMovie movie = read(bytes);
    ASSERT_EQ(movie.bitmaps.count(12), 1u);
    const swf::SwfBitmap& bad = movie.bitmaps.at(12);
    EXPECT_EQ(bad.undecodable.rfind("image data cannot be decoded (", 0), 0u) << bad.undecodable;
    EXPECT_TRUE(bad.rgba.empty());
    EXPECT_TRUE(movie.bitmaps.at(11).undecodable.empty());

    const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "Menu");
    const shim::NodeRef root = shim::makeObjectNode();
    shim::loadSceneBundleText(root, bundleText(scene));
    std::map<std::string, swf::SwfImage> images;
    for (const auto& i : scene.images) images[i.path] = i.image;
    const swf::SwfImage canvas = scenetest::drawScene(*root, 100, 40, images);
    EXPECT_EQ(at(canvas, 25, 20), (Px{0, 255, 0, 255}));  // the good bitmap
    EXPECT_EQ(at(canvas, 75, 20), (Px{0, 0, 255, 255}));  // below the bad one
    EXPECT_EQ(at(canvas, 61, 11), (Px{0, 0, 255, 255}));
    EXPECT_EQ(at(canvas, 50, 5), (Px{0, 0, 255, 255}));

    const std::string file = (root_ / "Menu.swf").string();
    spit(file, std::string(bytes.begin(), bytes.end()));
    const yoxi_import::MovieResult r = yoxi_import::importMovieFile(game_.string(), file, {});
    ASSERT_TRUE(r.ok) << r.line;
    EXPECT_NE(
        r.line.find("; skipped: nothing; bitmap 12 not drawn: image data cannot be decoded ("),
        std::string::npos)
        << r.line;
    EXPECT_TRUE(fs::exists(game_ / "uiassets/scenes/Menu.scene"));
}

// --symbol: one symbol alone, by class name, character id or "char<id>";
// its image or frame directory only, neither bundle nor registry row.
TEST_F(ImportFiles, DrawsOneSymbolAloneForAQuickLook) {
    struct Case {
        const char* symbol;
        const char* line;  // after "MainMenu: <movie>: "
        std::vector<const char*> files;
    };
    const Case cases[] = {
        {"ui.PlayButton",
         "symbol ui.PlayButton (character 5): uiassets/scenes/MainMenu/symbols/ui.PlayButton "
         "(2 frames), 44x16, registration point 2,2",
         {"ui.PlayButton/1.png", "ui.PlayButton/2.png"}},
        {"13",
         "symbol char13 (character 13): uiassets/scenes/MainMenu/symbols/char13 (3 frames), "
         "25x10, registration point 0,0",
         {"char13/1.png", "char13/2.png", "char13/3.png"}},
        {"char1",
         "symbol char1 (character 1): uiassets/scenes/MainMenu/symbols/char1.png, 200x150, "
         "registration point 0,0",
         {"char1.png"}},
        {"5",  // a linked symbol by its id keeps its class name
         "symbol ui.PlayButton (character 5): uiassets/scenes/MainMenu/symbols/ui.PlayButton "
         "(2 frames), 44x16, registration point 2,2",
         {"ui.PlayButton/1.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        fs::remove_all(game_);
        fs::create_directories(game_);
        yoxi_import::ImportOptions o;
        o.symbol = c.symbol;
        const yoxi_import::MovieResult r = import(o);
        ASSERT_TRUE(r.ok) << r.line;
        EXPECT_EQ(r.line, "MainMenu: " + movie_ + ": " + c.line);
        for (const char* f : c.files)
            EXPECT_TRUE(fs::exists(game_ / "uiassets/scenes/MainMenu/symbols" / f)) << f;
        EXPECT_FALSE(fs::exists(game_ / "uiassets/scenes.tsv"));
        EXPECT_FALSE(fs::exists(game_ / "uiassets/scenes/MainMenu.scene"));
    }

    // The button's states as the movie draws them: red up, blue over.
    fs::remove_all(game_);
    fs::create_directories(game_);
    yoxi_import::ImportOptions button;
    button.symbol = "ui.PlayButton";
    ASSERT_TRUE(import(button).ok);
    // The file's first pixel at (x, y), decoded by the library's decoder.
    auto pixel = [&](const char* file, int x, int y) {
        shim::DecodedImage d = shim::decodeImageFile(
            (game_ / "uiassets/scenes/MainMenu/symbols" / file).string(), 4096);
        Px p;
        if (d.pixels != nullptr && x < d.width && y < d.height) {
            const std::uint8_t* q = d.pixels + (static_cast<std::size_t>(y) * d.width + x) * 4;
            p.assign(q, q + 4);
        }
        shim::freeDecodedImage(d);
        return p;
    };
    EXPECT_EQ(pixel("ui.PlayButton/1.png", 5, 5), (Px{255, 0, 0, 255}));
    EXPECT_EQ(pixel("ui.PlayButton/2.png", 0, 0), (Px{0, 0, 255, 255}));

    // Names the movie does not have, and characters that draw nothing alone.
    struct Refused {
        const char* symbol;
        const char* error;
    };
    const Refused refused[] = {
        {"ui.Nothing", "no symbol ui.Nothing (neither a class or export name nor a character id)"},
        {"99", "no symbol 99 (neither a class or export name nor a character id)"},
        {"char", "no symbol char (neither a class or export name nor a character id)"},
        {"70000", "no symbol 70000 (neither a class or export name nor a character id)"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.symbol);
        fs::remove_all(game_);
        fs::create_directories(game_);
        yoxi_import::ImportOptions o;
        o.symbol = c.symbol;
        const yoxi_import::MovieResult r = import(o);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, "error: " + movie_ + ": " + c.error);
        EXPECT_TRUE(fs::is_empty(game_));
    }

    // The command line.
    fs::remove_all(game_);
    fs::create_directories(game_);
    const std::string out = (root_ / "out.txt").string();
    auto run = [&](const std::string& args) {
        const int status = std::system(
            (std::string(YOXI_IMPORT_TOOL) + " " + args + " > " + out + " 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--symbol ui.PlayButton " + game_.string() + " " + movie_), 0);
    EXPECT_EQ(slurp(out), "MainMenu: " + movie_ + ": " + cases[0].line + "\n");
    EXPECT_EQ(run("--symbol ui.Nothing " + game_.string() + " " + movie_), 1);
    EXPECT_EQ(run(game_.string() + " " + movie_ + " --symbol"), 2);
    EXPECT_NE(slurp(out).find("--symbol needs a name"), std::string::npos) << slurp(out);
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(slurp(out).find("--symbol NAME"), std::string::npos);
}

TEST(SceneImport, WritesLinkedSymbolsWithTheirRegistrationPoints) {
    const swf::SwfMovie movie = read(menuMovie());
    const yoxi_import::ImportedScene linked = yoxi_import::importScene(movie, "Menu");
    ASSERT_EQ(linked.symbols.size(), 1u);
    const yoxi_import::ImportedSymbol& button = linked.symbols[0];
    EXPECT_EQ(button.name, "ui.PlayButton");
    EXPECT_EQ(button.path, "uiassets/scenes/Menu/symbols/ui.PlayButton");
    EXPECT_EQ(button.frames, 2u);
    EXPECT_EQ(button.width, 44);  // the over state, 2 pixels beyond the origin
    EXPECT_EQ(button.height, 16);
    EXPECT_EQ(button.registrationX, 2);
    EXPECT_EQ(button.registrationY, 2);
    std::map<std::string, swf::SwfImage> images;
    for (const auto& i : linked.images) images[i.path] = i.image;
    EXPECT_EQ(at(images.at(button.path + "/1.png"), 2, 2), (Px{255, 0, 0, 255}));
    EXPECT_EQ(at(images.at(button.path + "/2.png"), 0, 0), (Px{0, 0, 255, 255}));

    // Every sprite, button, shape and bitmap: 9 shapes, the button and two
    // sprites (the text field is none of them).
    const yoxi_import::ImportedScene all = yoxi_import::importScene(movie, "Menu", true);
    ASSERT_EQ(all.symbols.size(), 12u);
    EXPECT_EQ(all.symbols[0].name, "char1");
    EXPECT_EQ(all.symbols[0].path, "uiassets/scenes/Menu/symbols/char1.png");
    EXPECT_EQ(all.symbols[0].width, 200);
    const auto spinner = std::find_if(all.symbols.begin(), all.symbols.end(),
                                      [](const auto& s) { return s.id == 13; });
    ASSERT_NE(spinner, all.symbols.end());
    EXPECT_EQ(spinner->frames, 3u);
    EXPECT_EQ(spinner->width, 25);  // the logo's 20 pixels, moved by 5
}

// Text fields: a named one gives its node a label through a "T" line (its
// name path dotted, its text escaped, an HTML text as plain text); an
// unnamed one is drawn into the image of its run, from its embedded font's
// glyphs when it asks for them, else in a plain font.
w::Bytes textFieldMovie() {
    w::TagList t;
    // A font whose 'I' is a bar 200 units wide and 800 high (of 1024).
    w::ShapeBuilder bar(1);
    bar.setFill1(1);
    bar.rectangle(0, -800, 200, 800);
    t.add(48, w::defineFont2(1, 2, "Bars", {{bar.glyph(), 'I', 300}}));
    auto field = [&](std::uint16_t id, int font, w::Color c, const std::string& text) {
        w::EditText e;
        e.id = id;
        e.bounds = {0, px(100), 0, px(30)};
        e.font = font;
        e.height = static_cast<std::uint16_t>(px(20));
        e.color = c;
        e.text = text;
        e.useOutlines = font >= 0;
        return e;
    };
    t.add(37, w::defineEditText(field(2, 1, {255, 0, 0, 255}, "I I")));
    t.add(37, w::defineEditText(field(3, -1, {0, 0, 255, 255}, "Hello")));
    w::EditText escaped = field(4, -1, {0, 0, 0, 255}, "a\tb\\c\nd");
    t.add(37, w::defineEditText(escaped));
    w::EditText html = field(5, -1, {0, 0, 0, 255}, "<p align=\"left\">x &amp; y</p>");
    html.html = true;
    t.add(37, w::defineEditText(html));
    w::TagList panel;
    place(panel, 4, 1, w::Matrix::translate(px(5), px(6)), "Name");
    panel.showFrame();
    t.add(39, w::defineSprite(6, 1, panel));

    place(t, 2, 1, w::Matrix::translate(px(10), px(10)));
    place(t, 3, 2, w::Matrix::translate(px(10), px(60)));
    place(t, 6, 3, w::Matrix::translate(px(120), px(0)), "Panel");
    place(t, 5, 4, w::Matrix::translate(px(120), px(50)), "Html");
    place(t, 5, 5, w::Matrix::translate(px(120), px(90)), "dot.ted");
    t.showFrame();
    return w::movie(10, 240, 120, 30, 1, t, w::Compression::None);
}

TEST(SceneImport, TextFieldsBecomeLabelsOrAreDrawn) {
    const swf::SwfMovie movie = read(textFieldMovie());
    const yoxi_import::ImportedScene scene = yoxi_import::importScene(movie, "Texts");
    const std::vector<std::string> expected = {
        "N\t0\t-\t-\t-\tuiassets/scenes/Texts/layer1.png\t1\t12\t12\t1\t1",
        "N\t0\t6\t-\tPanel\t-\t1\t120\t0\t1\t1",
        "N\t1\t4\t-\tName\t-\t1\t5\t6\t1\t1",
        "N\t0\t5\t-\tHtml\t-\t1\t120\t50\t1\t1",
        "N\t0\t5\t-\tdot.ted\t-\t1\t120\t90\t1\t1",
        "T\tPanel.Name\ta\\tb\\\\c\\nd",
        "T\tHtml\tx & y",
        "S\tPanel.Name\tsize=12\tcolor=#000000\talign=left\tvalign=top\tbox=2,2,96,26\twrap=off",
        "S\tHtml\tsize=12\tcolor=#000000\talign=left\tvalign=top\tbox=2,2,96,26\twrap=off",
    };
    EXPECT_EQ(scene.bundleLines, expected);
    EXPECT_EQ(scene.unlabelled, std::vector<std::string>{"dot.ted"});
    EXPECT_EQ(scene.textsDrawnWithGlyphs, 1);
    EXPECT_EQ(scene.textsDrawnWithPlainFont, 1);

    // The library gives the nodes their labels at load.
    const shim::NodeRef root = shim::makeObjectNode();
    shim::loadSceneBundleText(root, bundleText(scene));
    const shim::NodeValue* name =
        root->findChild(u"Panel")->findChild(u"Name")->findProperty(u"label");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->string, u"a\tb\\c\nd");
    EXPECT_EQ(root->findChild(u"dot.ted")->findProperty(u"label"), nullptr);

    // The unnamed fields, one image: the bars of "I I" in red from x = 12
    // (2 pixels in from the field's edge), 200/1024 of 20 pixels wide, the
    // space advancing a third of the height; "Hello" in blue below.
    ASSERT_EQ(scene.images.size(), 1u);
    const swf::SwfImage& img = scene.images[0].image;
    EXPECT_EQ(img.x, 12);
    EXPECT_EQ(img.y, 12);  // the bars' top: baseline 800/1024 of 20 below y = 12
    EXPECT_EQ(at(img, 1, 8), (Px{255, 0, 0, 255}));   // the first bar
    EXPECT_EQ(at(img, 5, 8), (Px{0, 0, 0, 0}));       // after it
    EXPECT_EQ(at(img, 14, 8), (Px{255, 0, 0, 255}));  // the second: 5.86 + 6.67 pixels on
    int blue = 0;
    for (int y = 48; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const Px p = at(img, x, y);
            if (p[2] > 200 && p[0] == 0 && p[3] > 200) ++blue;
            EXPECT_EQ(p[0], 0) << x << "," << y;  // nothing red below the bars
        }
    }
    EXPECT_GT(blue, 20);
}

// Named text fields keep the look the movie gives them: an S line each with
// the field's font height, colour, alignment, text area (its bounds less the
// 2-pixel gutter) and wrapping, which the library reads into the node's
// label style. A field under a colour transform shows the transformed colour.
TEST(SceneImport, TextFieldsKeepTheirStyleInStyleLines) {
    const yoxi_import::ImportedScene scene =
        yoxi_import::importScene(read(styledFieldsMovie()), "Styled");
    std::vector<std::string> styles;
    for (const std::string& line : scene.bundleLines) {
        if (line.compare(0, 2, "S\t") == 0) styles.push_back(line);
    }
    const std::vector<std::string> expected = {
        "S\tRedLeft\tsize=40\tcolor=#FF0000\talign=left\tvalign=top\tbox=2,2,316,56\twrap=off",
        "S\tGreenCentre\tsize=30\tcolor=#00FF00\talign=center\tvalign=top\tbox=2,2,316,76"
        "\twrap=on",
        "S\tBlueRight\tsize=20\tcolor=#0000FF\talign=right\tvalign=top\tbox=2,2,316,36\twrap=off",
    };
    EXPECT_EQ(styles, expected);
    // After every node and text line.
    EXPECT_EQ(scene.bundleLines.size() - 3, 6u);
    EXPECT_EQ(scene.bundleLines.end() - 3,
              std::find(scene.bundleLines.begin(), scene.bundleLines.end(), expected[0]));

    // Alpha, justification as left, margins and a colour transform; a field
    // that names no font shows its text 12 pixels high, as its image draws it.
    w::TagList t;
    w::EditText e;
    e.id = 2;
    e.bounds = {px(10), px(110), px(5), px(25)};
    e.font = -1;
    e.color = {16, 32, 48, 128};
    e.align = 3;
    e.text = "";
    t.add(37, w::defineEditText(e));
    const w::ColorTransform half{128, 256, 256, 256, 0, 0, 0, 0};
    place(t, 2, 1, w::Matrix::translate(px(4), px(4)), "Field", 0, &half);
    // An HTML field sets its look in its text: the first paragraph's
    // alignment, the first font's colour and size.
    w::EditText html = e;
    html.id = 3;
    html.html = true;
    html.color = {0, 0, 0, 255};
    html.align = 0;
    html.text =
        "<P ALIGN=\"right\"><FONT FACE=\"Arial\" SIZE=\"30\" COLOR=\"#00FF80\">Hi</FONT>"
        "<font color='#ff0000'>!</font></P>";
    t.add(37, w::defineEditText(html));
    place(t, 3, 2, w::Matrix::translate(px(4), px(40)), "Html");
    t.showFrame();
    const yoxi_import::ImportedScene other =
        yoxi_import::importScene(read(w::movie(10, 200, 100, 30, 1, t, w::Compression::None)), "J");
    std::vector<std::string> otherStyles;
    for (const std::string& line : other.bundleLines) {
        if (line.compare(0, 2, "S\t") == 0) otherStyles.push_back(line);
    }
    EXPECT_EQ(otherStyles,
              (std::vector<std::string>{
                  "S\tField\tsize=12\tcolor=#08203080\talign=left\tvalign=top\tbox=2,2,96,16"
                  "\twrap=off",
                  "S\tHtml\tsize=30\tcolor=#00FF80\talign=right\tvalign=top\tbox=2,2,96,16"
                  "\twrap=off"}));
}

// A text field inside a named button styles the button's label, which the
// game sets on the button's node: the field's look, its box where it sits on
// the button, and the over state's text colour as the focus colour where the
// over state changes it.
TEST(SceneImport, AFieldInsideAButtonStylesTheButtonsLabel) {
    struct Case {
        const char* what;
        bool overTurnsWhite;
        const char* expected;
    } cases[] = {
        {"the over state whitens the text", true,
         "S\tGo\tsize=20\tcolor=#000000\tfocus-color=#FFFFFF\talign=center\tvalign=top"
         "\tbox=12,7,96,26\twrap=off"},
        {"the over state shows the same text", false,
         "S\tGo\tsize=20\tcolor=#000000\talign=center\tvalign=top\tbox=12,7,96,26\twrap=off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(48, w::defineFont2(1, 2, "Arial", {}));
        t.add(32, rectShape(2, {0, 128, 255, 255}, 0, 0, 120, 40));
        w::EditText e;
        e.id = 3;
        e.bounds = {0, px(100), 0, px(30)};
        e.font = 1;
        e.height = static_cast<std::uint16_t>(px(20));
        e.color = {0, 0, 0, 255};
        e.align = 2;
        e.hasText = false;
        t.add(37, w::defineEditText(e));
        w::ButtonRecord body, upText, overText;
        body.up = body.over = body.hit = true;
        body.character = 2;
        upText.up = true;
        upText.over = !c.overTurnsWhite;
        upText.character = 3;
        upText.depth = 2;
        upText.matrix = w::Matrix::translate(px(10), px(5));
        overText = upText;
        overText.up = false;
        overText.over = true;
        overText.colorTransform.addR = overText.colorTransform.addG = overText.colorTransform.addB =
            255;
        std::vector<w::ButtonRecord> records = {body, upText};
        if (c.overTurnsWhite) records.push_back(overText);
        t.add(34, w::defineButton(4, 2, records));
        place(t, 4, 1, w::Matrix::translate(px(50), px(40)), "Go");
        t.showFrame();
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(
            read(w::movie(10, 300, 200, 30, 1, t, w::Compression::None)), "B");
        ASSERT_FALSE(scene.bundleLines.empty());
        EXPECT_EQ(scene.bundleLines.back(), c.expected);
        EXPECT_EQ(scene.bundleLines.front().rfind("N\t0\t4\t-\tGo\t", 0), 0u)
            << scene.bundleLines.front();
    }
}

// A node line is tab-separated and one per line: an instance name holding a
// tab or a line break cannot name a node, so that placement is drawn into
// the unnamed image around it (and reported) instead of breaking the bundle.
// Sprites can place each other in any way a file allows. A named sprite
// placing itself is a node once, with its own copy drawn into an image; one
// whose named content doubles level after level is refused before it names
// more nodes than a bundle can sensibly hold.
TEST(SceneImport, SpritesInsideThemselvesOrDoublingEachLevelStayBounded) {
    {
        w::TagList t;
        t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 10, 10));
        w::TagList inner;
        place(inner, 1, 1, {}, "Square");
        place(inner, 2, 2, w::Matrix::translate(px(20), 0), "Again");
        inner.showFrame();
        t.add(39, w::defineSprite(2, 1, inner));
        place(t, 2, 1, {}, "Self");
        t.showFrame();
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(
            read(w::movie(10, 100, 100, 30, 1, t, w::Compression::None)), "S");
        ASSERT_EQ(scene.bundleLines.size(), 3u);
        EXPECT_EQ(scene.bundleLines[0], "N\t0\t2\t-\tSelf\t-\t1\t0\t0\t1\t1");
        EXPECT_EQ(scene.bundleLines[1].rfind("N\t1\t1\t-\tSquare\t", 0), 0u);
        // Inside itself the sprite is an image: its square, not itself again.
        EXPECT_EQ(scene.bundleLines[2].rfind("N\t1\t2\t-\tAgain\tuiassets/scenes/S/", 0), 0u)
            << scene.bundleLines[2];
        EXPECT_EQ(scene.flattenedNames,
                  std::vector<std::string>{"Self/Again (a sprite inside itself)"});
    }
    // 17 levels: sprite k places sprite k - 1 twice, named; the bottom one
    // holds a named text field: 2^17 leaves. Of one frame each, or of two
    // (their named parts the same in both, so each still a child node).
    for (const std::uint16_t frames : {1, 2}) {
        SCOPED_TRACE(frames);
        w::TagList t;
        w::EditText field;
        field.id = 1;
        field.bounds = {0, px(10), 0, px(10)};
        t.add(37, w::defineEditText(field));
        for (std::uint16_t id = 2; id <= 18; ++id) {
            w::TagList inner;
            place(inner, static_cast<std::uint16_t>(id - 1), 1, {}, id == 2 ? "Text" : "A");
            if (id > 2) place(inner, static_cast<std::uint16_t>(id - 1), 2, {}, "B");
            for (int f = 0; f < frames; ++f) inner.showFrame();
            t.add(39, w::defineSprite(id, frames, inner));
        }
        place(t, 18, 1, {}, "Top");
        t.showFrame();
        std::string error;
        try {
            yoxi_import::importScene(read(w::movie(10, 100, 100, 30, 1, t, w::Compression::None)),
                                     "S");
        } catch (const swf::SwfError& e) {
            error = e.what();
        }
        EXPECT_EQ(error,
                  "the movie would make more than 100000 nodes (sprites with named content placed "
                  "many times over)");
    }
}

TEST(SceneImport, NamesWithTabsOrLineBreaksAreDrawnNotNamed) {
    const char* const names[] = {"Bad\tName", "Two\nLines", "Car\rReturn", "End\x1aOfFile"};
    for (const char* bad : names) {
        SCOPED_TRACE(bad);
        w::TagList t;
        t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 10, 10));
        place(t, 1, 1, w::Matrix::translate(px(5), px(5)), bad);
        place(t, 1, 2, w::Matrix::translate(px(30), px(5)), "Good");
        t.showFrame();
        const w::Bytes file = w::movie(10, 50, 20, 30, 1, t, w::Compression::None);
        const yoxi_import::ImportedScene scene = yoxi_import::importScene(read(file), "S");
        ASSERT_EQ(scene.bundleLines.size(), 2u);
        for (const std::string& line : scene.bundleLines) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 10) << line;
        }
        // The unnamed image first (depth 1), then the named node.
        EXPECT_EQ(scene.bundleLines[0].rfind("N\t0\t-\t-\t-\tuiassets/scenes/S/", 0), 0u)
            << scene.bundleLines[0];
        EXPECT_EQ(scene.bundleLines[1].rfind("N\t0\t1\t-\tGood\t", 0), 0u) << scene.bundleLines[1];
        EXPECT_EQ(scene.namedNodes, 1);
        std::string shown = bad;
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; },
            ' ');
        ASSERT_EQ(scene.flattenedNames.size(), 1u);
        EXPECT_EQ(scene.flattenedNames[0],
                  shown + " (a tab, line break or other control character in its name)");
    }
}

TEST(SceneImport, SafeNamesStayInTheirDirectory) {
    EXPECT_EQ(yoxi_import::safeName("Main Menu"), "Main_Menu");
    EXPECT_EQ(yoxi_import::safeName(".."), "__");  // Windows drops a trailing dot
    EXPECT_EQ(yoxi_import::safeName("a/b\\c"), "a_b_c");
    EXPECT_EQ(yoxi_import::safeName("#x\t"), "_x_");
    EXPECT_EQ(yoxi_import::safeName(""), "movie");
}

}  // namespace

// --density: next to every image of the example game (frames of frame
// directories and symbols included) a variant drawn from the vectors at
// twice the scale, exactly twice the size, that reduced by two is the 1x
// image (it covers the same box, not its own ink).
TEST_F(GameDirTest, DensityWritesVariantsOfEveryImageAtExactlyKTimesTheSize) {
    fs::copy(std::string(YOXI_SOURCE_DIR) + "/examples", game_, fs::copy_options::recursive);
    const std::string out = (root_ / "out.txt").string();
    auto run = [&](const std::string& args) {
        const int status = std::system(
            (std::string(YOXI_IMPORT_TOOL) + " " + args + " > " + out + " 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    for (const char* bad : {"0", "5", "x", "22", ""}) {
        EXPECT_EQ(run("--density '" + std::string(bad) + "' " + game_.string() + " " +
                      (game_ / "movies").string()),
                  2)
            << bad;
        EXPECT_NE(slurp(out).find("--density needs a number from 1 to 4"), std::string::npos);
    }
    ASSERT_EQ(run("--density 2 " + game_.string() + " " + (game_ / "movies").string()), 0)
        << slurp(out);
    EXPECT_NE(slurp(out).find("MainMenu: "), std::string::npos);
    EXPECT_NE(slurp(out).find(" variants (@2x)"), std::string::npos) << slurp(out);
    int images = 0;
    for (const auto& e : fs::recursive_directory_iterator(game_ / "uiassets")) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".png" || name.find('@') != std::string::npos) continue;
        ++images;
        const fs::path variant = e.path().parent_path() / (e.path().stem().string() + "@2x.png");
        ASSERT_TRUE(fs::exists(variant)) << variant;
        EXPECT_FALSE(fs::exists(e.path().parent_path() / (e.path().stem().string() + "@3x.png")));
        shim::DecodedImage one = shim::decodeImageFile(e.path().string(), 16384);
        shim::DecodedImage two = shim::decodeImageFile(variant.string(), 16384);
        ASSERT_NE(one.pixels, nullptr) << e.path();
        ASSERT_NE(two.pixels, nullptr) << variant;
        EXPECT_EQ(two.width, 2 * one.width) << variant;
        EXPECT_EQ(two.height, 2 * one.height) << variant;
        if (two.width == 2 * one.width && two.height == 2 * one.height) {
            // Inside flat regions of the 1x image (a pixel like its eight
            // neighbours, away from anti-aliased edges and small text), its
            // 2x2 block in the variant has its colour.
            auto onePx = [&](int x, int y, int c) {
                return one.pixels[(y * one.width + x) * 4 + c];
            };
            int worst = 0, flat = 0;
            for (int y = 1; y + 1 < one.height; ++y) {
                for (int x = 1; x + 1 < one.width; ++x) {
                    bool same = true;
                    for (int c = 0; c < 4 && same; ++c) {
                        for (int n = 0; n < 9; ++n) {
                            same = same && onePx(x - 1 + n % 3, y - 1 + n / 3, c) == onePx(x, y, c);
                        }
                    }
                    if (!same) continue;
                    ++flat;
                    for (int c = 0; c < 4; ++c) {
                        for (int n = 0; n < 4; ++n) {
                            const int v =
                                two.pixels[((2 * y + n / 2) * two.width + 2 * x + n % 2) * 4 + c];
                            worst = std::max(worst, std::abs(v - onePx(x, y, c)));
                        }
                    }
                }
            }
            EXPECT_LE(worst, 8) << variant << " (" << flat << " flat pixels)";
        }
        shim::freeDecodedImage(one);
        shim::freeDecodedImage(two);
    }
    EXPECT_GE(images, 19);  // the example game's images, frames included

    // Imported again without --density, the variants stay (they may be the
    // author's own) but would show the old movie on large displays: the
    // report says so, once per movie.
    ASSERT_EQ(run(game_.string() + " " + (game_ / "movies").string()), 0);
    const std::string again = slurp(out);
    EXPECT_NE(again.find("; 13 denser variants from an earlier import kept, not drawn again at "
                         "--density 1 (uiassets/scenes/MainMenu/"),
              std::string::npos)
        << again;
    EXPECT_NE(again.find("): remove them, or import with --density 2"), std::string::npos);
    EXPECT_EQ(again.find(" variants (@2x)"), std::string::npos);
    EXPECT_TRUE(fs::exists(game_ / "uiassets/scenes/MainMenu/PlayButton/2@2x.png"));
    ASSERT_EQ(run("--density 2 " + game_.string() + " " + (game_ / "movies").string()), 0);
    EXPECT_EQ(slurp(out).find("from an earlier import"), std::string::npos) << slurp(out);
}

// A variant beyond the largest image is left out and said so; the smaller
// ones and the 1x image are still made.
TEST(SceneImport, AVariantBeyondTheImageLimitsIsLeftOutAndReported) {
    // A 3000-pixel image: its @2x is drawn; its @3x and @4x would pass the
    // 8192 pixels a side that the library draws, so they are left out.
    w::TagList t;
    t.add(32, rectShape(1, {255, 0, 0, 255}, 0, 0, 300, 10));
    place(t, 1, 1, w::Matrix::scale(10, 1, 0, 0));  // unnamed: drawn at its scale
    t.showFrame();
    const yoxi_import::ImportedScene s = yoxi_import::importScene(
        read(w::movie(10, 200, 150, 30, 1, t, w::Compression::Zlib)), "Wide", false, 4);
    std::map<std::string, std::pair<int, int>> sizes;
    for (const auto& img : s.images) sizes[img.path] = {img.image.width, img.image.height};
    const std::string dir = "uiassets/scenes/Wide/";
    EXPECT_EQ(sizes, (std::map<std::string, std::pair<int, int>>{
                         {dir + "layer1.png", {3000, 10}}, {dir + "layer1@2x.png", {6000, 20}}}));
    EXPECT_EQ(s.variants, 1);
    ASSERT_EQ(s.variantsLeftOut.size(), 2u);
    EXPECT_EQ(s.variantsLeftOut[0].rfind(dir + "layer1@3x.png (9000x30: ", 0), 0u)
        << s.variantsLeftOut[0];
    EXPECT_NE(s.variantsLeftOut[0].find("8192 pixels a side the library draws"), std::string::npos)
        << s.variantsLeftOut[0];
    EXPECT_EQ(s.variantsLeftOut[1].rfind(dir + "layer1@4x.png (12000x40: ", 0), 0u)
        << s.variantsLeftOut[1];
}
