// Bundles a million levels deep and a million siblings wide, through the
// loader (from the bundle file), drawing and player destruction. Each walk
// must be iterative (a recursion a million deep overflows any thread's
// stack) and linear (the work here would take hours if any step were
// quadratic). The Windows test render_big_bundle_core_test runs the same
// on a thread with the default 1 MiB stack.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include "big_bundles.h"
#include "live_players.h"
#include "player.h"
#include "render_fixture.h"
#include "scene_bundle.h"
#include "test_files.h"

namespace rendertest {
namespace {

constexpr int kMillion = 1000000;

class BigBundleTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        unsetenv("YOXI_SHIM_DEBUGQUAD");
        writePng("tile.png", 2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 255));
        mkdir("uiassets", 0755);
        mkdir("uiassets/scenes", 0755);
        player = shim::createPlayer(nullptr, 0, "big");
        player->stageWidth = 640;  // display 1280 x 720: every unit is 2 pixels wide
        player->stageHeight = 720;
    }
    void TearDown() override {
        if (player != nullptr && shim::unlistPlayer(player)) shim::destroyPlayer(player);
        RenderTest::TearDown();
    }
    // Writes the bundle and loads it into the player from the file.
    void load(const std::string& scene, const std::string& text) {
        testfiles::write(shim::sceneBundlePath(scene), text);
        player->sceneName = scene;
        ASSERT_TRUE(shim::loadSceneBundle(player->sceneName, player->root));
    }
    // Destroys the player and tells whether `node` went with it.
    bool destroyReleases(const std::weak_ptr<shim::YoxiObjectNode>& node) {
        EXPECT_TRUE(shim::unlistPlayer(player));
        shim::destroyPlayer(player);
        player = nullptr;
        return node.expired();
    }
    YoxiPlayer* player = nullptr;
};

TEST_F(BigBundleTest, AMillionLevelsLoadDrawAndGo) {
    load("Deep", bigbundles::deepChain(kMillion, "tile.png"));

    // One child per level, down to n999999.
    const shim::YoxiObjectNode* at = player->root.get();
    std::weak_ptr<shim::YoxiObjectNode> deepest;
    int levels = 0;
    while (!at->children.empty()) {
        ASSERT_EQ(at->children.size(), 1u) << "level " << levels;
        deepest = at->children[0];
        at = at->children[0].get();
        ++levels;
    }
    EXPECT_EQ(levels, kMillion);
    EXPECT_EQ(at->name, u"n999999");

    // Drawn parent first, each node one unit (two pixels) right of its parent.
    shim::drawScene(player);
    ASSERT_EQ(quads.quads.size(), static_cast<std::size_t>(kMillion));
    EXPECT_FLOAT_EQ(quads.quads.front().x, 2.0f);
    EXPECT_FLOAT_EQ(quads.quads[1].x, 4.0f);
    EXPECT_FLOAT_EQ(quads.quads.back().x, 2.0f * kMillion);
    EXPECT_FLOAT_EQ(quads.quads.back().w, 4.0f);  // 2 pixels of image, scaled by 2

    EXPECT_TRUE(destroyReleases(deepest));
}

TEST_F(BigBundleTest, AMillionSiblingsLoadDrawAndGo) {
    load("Wide", bigbundles::wideRow(kMillion, "tile.png"));

    const shim::YoxiObjectNode* root = player->root.get();
    ASSERT_EQ(root->children.size(), static_cast<std::size_t>(kMillion));
    EXPECT_EQ(root->children.back()->name, u"n999999");
    EXPECT_TRUE(root->children.back()->children.empty());
    // Navigation lines find their targets among a million names.
    const shim::NodeValue* down = root->children.front()->findProperty(u"navDown");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->string, u"n999999");
    const shim::NodeValue* up = root->children.back()->findProperty(u"navUp");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->string, u"n0");
    std::weak_ptr<shim::YoxiObjectNode> last = root->children.back();

    // Drawn in file order.
    shim::drawScene(player);
    ASSERT_EQ(quads.quads.size(), static_cast<std::size_t>(kMillion));
    EXPECT_FLOAT_EQ(quads.quads.front().x, 0.0f);
    EXPECT_FLOAT_EQ(quads.quads[1].x, 2.0f);
    EXPECT_FLOAT_EQ(quads.quads.back().x, 2.0f * (kMillion - 1));

    EXPECT_TRUE(destroyReleases(last));
}

}  // namespace
}  // namespace rendertest
