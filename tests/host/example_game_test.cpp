// The example game directory (examples/) that the main job plays: every
// registry row identifies its movie, every bundle loads, every image it names
// is a PNG file, the main menu has what the focus tests and the renderer
// rely on, the scenes are what yoxi_import makes of the movies now, and the
// main menu's reference picture is what `yoxi_import --flatten` draws now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game_dir.h"
#include "import_record.h"
#include "scene_bundle.h"
#include "scene_import.h"
#include "scene_registry.h"
#include "stb_image_decoder.h"
#include "swf_movie.h"
#include "swf_raster.h"
#include "utf.h"

namespace {

const std::string kExamples = std::string(YOXI_SOURCE_DIR) + "/examples/";

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool isPng(const std::string& path) {
    std::string bytes;
    return readFile(path, bytes) && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

std::vector<shim::SceneRecord> exampleRegistry() {
    std::string text;
    EXPECT_TRUE(readFile(kExamples + "uiassets/scenes.tsv", text));
    return shim::parseSceneRegistry(text);
}

shim::NodeRef loadExampleBundle(const std::string& scene, std::int32_t& count) {
    std::string text;
    EXPECT_TRUE(readFile(kExamples + shim::sceneBundlePath(scene), text)) << scene;
    shim::NodeRef root = shim::makeObjectNode();
    count = shim::loadSceneBundleText(root, text);
    return root;
}

void collect(const shim::NodeRef& node, std::vector<shim::NodeRef>& out) {
    for (const auto& c : node->children) {
        out.push_back(c);
        collect(c, out);
    }
}

TEST(ExampleGame, EveryRegistryRowIdentifiesItsMovie) {
    const auto records = exampleRegistry();
    ASSERT_EQ(records.size(), 3u);
    std::set<std::string> names;
    for (const auto& r : records) {
        names.insert(r.name);
        std::string movie;
        ASSERT_TRUE(readFile(kExamples + "movies/" + r.name + ".swf", movie)) << r.name;
        const shim::SceneRecord* hit =
            shim::findSceneRecord(records, movie.data(), static_cast<std::uint32_t>(movie.size()));
        ASSERT_NE(hit, nullptr) << r.name;
        EXPECT_EQ(hit->name, r.name);
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.frameRate, 1.0f);
    }
    EXPECT_EQ(names, (std::set<std::string>{"MainMenu", "OptionsMenu", "IntroLogo"}));
}

TEST(ExampleGame, EveryBundleLoadsAndNamesExistingImages) {
    for (const auto& r : exampleRegistry()) {
        std::int32_t count = 0;
        const shim::NodeRef root = loadExampleBundle(r.name, count);
        EXPECT_GE(count, 3) << r.name;
        std::vector<shim::NodeRef> nodes;
        collect(root, nodes);
        EXPECT_EQ(nodes.size(), static_cast<std::size_t>(count)) << r.name;
        for (const auto& n : nodes) {
            if (n->image.empty()) continue;
            const std::string path = kExamples + n->image.str();
            if (n->image.size() > 4 &&
                n->image.str().compare(n->image.size() - 4, 4, ".png") == 0) {
                EXPECT_TRUE(isPng(path)) << path;
            } else {
                // A frame directory: one image per frame, "<dir>/<frame>.png".
                for (int frame = 1; frame <= n->totalFrames; ++frame) {
                    EXPECT_TRUE(isPng(path + "/" + std::to_string(frame) + ".png"))
                        << path << " " << frame;
                }
            }
        }
    }
}

TEST(ExampleGame, MainMenuHasButtonsLinksAndASpatialOnlyNode) {
    std::int32_t count = 0;
    const shim::NodeRef root = loadExampleBundle("MainMenu", count);
    std::set<std::u16string> linked;
    int twoFrameButtons = 0, frameDirectories = 0, labels = 0;
    std::vector<shim::NodeRef> nodes;
    collect(root, nodes);
    for (const auto& n : nodes) {
        if (n->totalFrames == 2) ++twoFrameButtons;
        if (n->totalFrames == 2 && n->image.str().find(".png") == std::string::npos)
            ++frameDirectories;
        if (n->image.empty()) ++labels;
        for (const char16_t* key : {u"navUp", u"navDown", u"navLeft", u"navRight"}) {
            if (const shim::NodeValue* v = n->findProperty(key)) linked.insert(v->string);
        }
    }
    EXPECT_GE(twoFrameButtons, 4);
    EXPECT_GE(frameDirectories, 1);
    EXPECT_GE(labels, 2);
    EXPECT_TRUE(linked.count(u"OptionsButton"));
    // Every explicit link names a root child, except "-" (no explicit target).
    for (const auto& target : linked) {
        if (target != u"-") {
            EXPECT_TRUE(root->findChild(target)) << shim::utf16ToUtf8(target);
        }
    }
    // The news panel is a button no link names: only the spatial search reaches it.
    ASSERT_TRUE(root->findChild(u"NewsButton"));
    EXPECT_EQ(root->findChild(u"NewsButton")->totalFrames, 2);
    EXPECT_FALSE(linked.count(u"NewsButton"));
}

// A committed PNG against pixels (straight RGBA): the number of channel
// values that differ, and the largest difference.
struct PngDifference {
    bool decoded = false;
    long differing = 0;
    int largest = 0;
};

PngDifference compareWithPng(const std::string& path, int width, int height,
                             const std::vector<std::uint8_t>& rgba) {
    PngDifference d;
    shim::DecodedImage png = shim::decodeImageFile(path, 4096);
    if (png.pixels == nullptr || png.width != width || png.height != height) {
        shim::freeDecodedImage(png);
        return d;
    }
    d.decoded = true;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const int diff = std::abs(int{png.pixels[i]} - int{rgba[i]});
        if (diff != 0) ++d.differing;
        d.largest = std::max(d.largest, diff);
    }
    shim::freeDecodedImage(png);
    return d;
}

swf::SwfMovie readExampleMovie(const std::string& scene, std::string& bytes) {
    EXPECT_TRUE(readFile(kExamples + "movies/" + scene + ".swf", bytes)) << scene;
    return swf::readSwfMovie(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The scenes under examples/uiassets are the importer's output for the
// movies under examples/movies: a changed movie (or importer) without a new
// import fails here. After the node and text lines, a bundle may hold its
// author's lines (the main menu's navigation).
TEST(ExampleGame, TheScenesAreWhatTheImporterMakesOfTheMovies) {
    std::string recordText;
    ASSERT_TRUE(readFile(kExamples + yoxi_import::kImportRecordPath, recordText));
    const yoxi_import::ImportRecord record = yoxi_import::parseImportRecord(recordText);
    for (const std::string scene : {"MainMenu", "OptionsMenu", "IntroLogo"}) {
        std::string bytes;
        const swf::SwfMovie movie = readExampleMovie(scene, bytes);
        const yoxi_import::ImportedScene imported = yoxi_import::importScene(movie, scene);
        std::string body;
        for (const std::string& l : imported.bundleLines) body += l + "\n";
        std::string bundle;
        ASSERT_TRUE(readFile(kExamples + shim::sceneBundlePath(scene), bundle)) << scene;
        const std::size_t eol = bundle.find('\n');
        ASSERT_NE(eol, std::string::npos) << scene;
        EXPECT_EQ(bundle.substr(0, eol), "# yoxi_import: imported from " + scene +
                                             ".swf; what you change or add in this file is kept "
                                             "when the movie is imported again");
        EXPECT_EQ(bundle.substr(eol + 1, body.size()), body) << scene;
        // The record of the import holds the same lines, so that the next
        // import tells the author's lines from the importer's.
        const yoxi_import::ImportEntry* entry =
            record.find(0, 0, "movies/" + scene + ".swf", [](const std::string&) { return true; });
        ASSERT_NE(entry, nullptr) << scene;
        EXPECT_EQ(entry->bundleLines, imported.bundleLines) << scene;
        EXPECT_EQ(entry->imageFolder, "uiassets/scenes/" + scene + "/");
        for (const yoxi_import::ImportedImage& image : imported.images) {
            const PngDifference d =
                compareWithPng(kExamples + image.path, image.image.width, image.image.height,
                               swf::unpremultiplied(image.image));
            EXPECT_TRUE(d.decoded) << image.path << ": missing, or of another size";
            EXPECT_EQ(d.differing, 0) << image.path << ": largest difference " << d.largest;
        }
    }
}

// examples/reference/MainMenu.flatten.png is the main menu's first frame as
// `yoxi_import --flatten` draws it; the Windows pixel test compares the
// library's drawing of the imported scene with it.
TEST(ExampleGame, TheReferencePictureIsWhatFlattenDrawsNow) {
    std::string bytes;
    const swf::SwfMovie movie = readExampleMovie("MainMenu", bytes);
    const swf::SwfImage frame = swf::renderFrame(movie, 0, 1, true);
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 720);
    const PngDifference d = compareWithPng(kExamples + "reference/MainMenu.flatten.png", 1280, 720,
                                           swf::unpremultiplied(frame));
    ASSERT_TRUE(d.decoded);
    EXPECT_EQ(d.differing, 0) << "largest difference " << d.largest
                              << "; write it again with yoxi_import --flatten";
}

}  // namespace
