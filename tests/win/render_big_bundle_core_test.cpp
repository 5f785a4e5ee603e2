// Bundles a million levels deep and a million siblings wide on a thread with
// the default Windows stack (1 MiB), as the game's UI thread has: loading
// from the bundle file, focus collection, id search, key navigation, the RML
// document, drawing (into a recording quad renderer, with textures from a
// table in plain memory) and destroying the player must not recurse.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../host/big_bundles.h"
#include "focus.h"
#include "live_players.h"
#include "navigation.h"
#include "player.h"
#include "quad_renderer.h"
#include "recording_quads.h"
#include "rml_document.h"
#include "scene_bundle.h"
#include "scene_drawing.h"
#include "shim_state.h"
#include "texture_cache.h"

namespace {

constexpr int kMillion = 1000000;

// A 2 x 3 white RGBA PNG.
const unsigned char kTilePng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0xB9,
    0xEA, 0xDE, 0x81, 0x00, 0x00, 0x00, 0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
    0x0F, 0x05, 0x0C, 0x18, 0x0C, 0x00, 0x42, 0xE6, 0x17, 0xE9, 0x3B, 0xE2, 0x57, 0xE4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

void writeFile(const char* path, const void* bytes, std::size_t size) {
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes, 1, size, f);
    std::fclose(f);
}

// Textures in plain memory: the game's side of the texture protocol.
struct MemoryTextures {
    static std::deque<std::vector<std::uint8_t>>& buffers() {
        static std::deque<std::vector<std::uint8_t>> b;
        return b;
    }
    static HostTexture& texture() {
        static HostTexture t{&t, &t};
        return t;
    }
    static int32_t open(HostTexture**, int32_t w, int32_t h, int32_t, int32_t,
                        TextureFillInfo* info, TextureFillExtra*) {
        buffers().emplace_back(static_cast<std::size_t>(w) * h * 4);
        info->pixels = buffers().back().data();
        return 1;
    }
    static void upload(TextureFillInfo*) {}
    static HostTexture* close(TextureFillInfo*, TextureFillExtra*) { return &texture(); }
};

struct Job {
    std::string scene;
    std::string text;
    // Results.
    bool loaded = false;
    std::size_t rootChildren = 0;
    int levels = 0;
    std::size_t quads = 0;
    float lastX = 0.0f;
    std::size_t focusables = 0;
    bool foundById = false;
    int keysHandled = 0;
    bool focusOnMarkedNode = false;
    std::size_t rmlBytes = 0;
    bool released = false;
};

DWORD WINAPI loadDrawDestroy(void* arg) {
    Job& job = *static_cast<Job*>(arg);
    YoxiPlayer* player = shim::createPlayer(nullptr, 0, "big");
    player->stageWidth = 640;  // display 1280 wide: every unit is two pixels
    player->stageHeight = 720;
    player->sceneName = job.scene;
    job.loaded = shim::loadSceneBundle(player->sceneName, player->root);
    job.rootChildren = player->root->children.size();
    std::weak_ptr<shim::YoxiObjectNode> last;
    for (const shim::YoxiObjectNode* at = player->root.get(); !at->children.empty();
         at = at->children.back().get()) {
        last = at->children.back();
        ++job.levels;
    }

    // Focus, id search and key navigation over the whole tree: the first
    // node of the root and the last node read are the two focusable ones.
    {
        const shim::NodeRef first = player->root->children.front();
        const shim::NodeRef marked = last.lock();
        first->propertyEntry(u"id") = shim::NodeValue::fromNumber(1);
        marked->propertyEntry(u"id") = shim::NodeValue::fromNumber(7);
        job.focusables = shim::collectFocusables(player->root).size();
        job.foundById = shim::findNodeById(player->root, 7) == marked;
        InputEventRecord key{};
        key.type = YOXI_EVENT_KEY_DOWN;
        for (const int code : {40, 39, 40}) {  // the first key focuses, the others move
            key.code = code;
            job.keysHandled += shim::dispatchEvent(player, &key);
        }
        const shim::NodeRef focused = shim::focusedNodeOf(player);
        job.focusOnMarkedNode = focused == marked;
        // The RmlUi document of the tree (cut at seven levels).
        job.rmlBytes = shim::documentRml(player->root.get(), 640, 720).size();
    }  // no reference of the test's own outlives this point

    shim::RecordingQuadRenderer quads;
    quads.isReady = true;
    shim::setQuadRendererForTesting(&quads);
    void* table[12] = {};
    table[YOXI_GDRAW_SLOT_TEXTURE_OPEN] = reinterpret_cast<void*>(&MemoryTextures::open);
    table[YOXI_GDRAW_SLOT_TEXTURE_UPLOAD] = reinterpret_cast<void*>(&MemoryTextures::upload);
    table[YOXI_GDRAW_SLOT_TEXTURE_CLOSE] = reinterpret_cast<void*>(&MemoryTextures::close);
    shim::shimState().gdraw = reinterpret_cast<YoxiGDraw*>(table);
    shim::drawScene(player);
    shim::shimState().gdraw = nullptr;
    shim::setQuadRendererForTesting(nullptr);
    job.quads = quads.quads.size();
    if (!quads.quads.empty()) job.lastX = quads.quads.back().x;

    shim::unlistPlayer(player);
    shim::destroyPlayer(player);
    job.released = last.expired();
    return 0;
}

void runOnDefaultStack(Job& job) {
    CreateDirectoryA("uiassets", nullptr);
    CreateDirectoryA("uiassets\\scenes", nullptr);
    writeFile("tile.png", kTilePng, sizeof kTilePng);
    writeFile(shim::sceneBundlePath(job.scene).c_str(), job.text.data(), job.text.size());
    job.text = std::string();
    HANDLE thread = CreateThread(nullptr, 1024 * 1024, loadDrawDestroy, &job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 0u);  // a stack overflow would end the process, not return
}

TEST(BigBundlesOnWindows, AMillionLevelsOnADefaultStack) {
    Job job;
    job.scene = "Deep";
    job.text = bigbundles::deepChain(kMillion, "tile.png");
    runOnDefaultStack(job);
    EXPECT_TRUE(job.loaded);
    EXPECT_EQ(job.rootChildren, 1u);
    EXPECT_EQ(job.levels, kMillion);
    EXPECT_EQ(job.quads, static_cast<std::size_t>(kMillion));
    EXPECT_FLOAT_EQ(job.lastX, 2.0f * kMillion);
    EXPECT_EQ(job.focusables, 2u);
    EXPECT_TRUE(job.foundById);
    EXPECT_GE(job.keysHandled, 1);
    EXPECT_TRUE(job.focusOnMarkedNode);  // the deepest node lies a million units to the right
    EXPECT_GT(job.rmlBytes, 0u);
    EXPECT_TRUE(job.released);
}

TEST(BigBundlesOnWindows, AMillionSiblingsOnADefaultStack) {
    Job job;
    job.scene = "Wide";
    job.text = bigbundles::wideRow(kMillion, "tile.png");
    runOnDefaultStack(job);
    EXPECT_TRUE(job.loaded);
    EXPECT_EQ(job.rootChildren, static_cast<std::size_t>(kMillion));
    EXPECT_EQ(job.levels, 1);
    EXPECT_EQ(job.quads, static_cast<std::size_t>(kMillion));
    EXPECT_FLOAT_EQ(job.lastX, 2.0f * (kMillion - 1));
    EXPECT_EQ(job.focusables, 2u);
    EXPECT_TRUE(job.foundById);
    EXPECT_GE(job.keysHandled, 1);
    EXPECT_TRUE(job.focusOnMarkedNode);  // the last sibling lies to the right of the first
    EXPECT_GT(job.rmlBytes, 0u);
    EXPECT_TRUE(job.released);
}

}  // namespace
