// The example game directory (examples/) that the main job plays: every
// registry row identifies its movie, every bundle loads, every image it names
// is a PNG file, and the main menu has what the focus tests and the renderer
// rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "scene_bundle.h"
#include "scene_registry.h"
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
            const std::string path = kExamples + n->image;
            if (n->image.size() > 4 && n->image.compare(n->image.size() - 4, 4, ".png") == 0) {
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
        if (n->totalFrames == 2 && n->image.find(".png") == std::string::npos) ++frameDirectories;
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

}  // namespace
