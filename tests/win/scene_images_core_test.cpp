// Frame-image lookup with Windows paths: a missing directory ends the search
// at once, paths are cleaned up the way Windows opens files, so the directory
// check and the frame files agree, and the directory's last-write time tells
// when its frame files changed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "frame_directory.h"
#include "node_image.h"
#include "object_node.h"
#include "scene_images.h"
#include "texture_cache.h"
#include "win_test_support.h"

namespace {

void writeFile(const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs("x", f);
    std::fclose(f);
}

TEST(SceneImagesOnWindows, FrameFilesAndMissingDirectories) {
    ASSERT_TRUE(CreateDirectoryA("frames", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryA("empty", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    writeFile("frames\\2.png");
    writeFile("plain");

    struct Case {
        const char* image;
        bool missing;
        const char* expected;  // frame 3 of 4 asked for
    } cases[] = {
        {"frames", false, "frames/2.png"},
        {"frames\\", false, "frames\\/2.png"},
        {"FRAMES", false, "FRAMES/2.png"},  // names are case-blind here
        {"empty", false, ""},
        {"nowhere", true, ""},
        {"plain", true, ""},
        {"nowhere/../frames", false, "nowhere/../frames/2.png"},  // cleaned up before lookup
        {"nowhere/deeper", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(shim::frameDirectoryIsMissing(c.image), c.missing);
        shim::NodeRef node = shim::makeObjectNode();
        node->image = c.image;
        node->currentFrame = 3;
        node->totalFrames = 4;
        EXPECT_EQ(shim::resolveNodeImagePath(*node), c.expected);
    }
}

// Whether the game directory's watcher counts a change after `before`, the
// count read before a file was added or removed: a draw sees the change
// once it is counted, a moment after it was made (the notification reaches
// the watcher's thread on its own). Waits at most 10 s, so a watcher that
// never counts fails the test instead of hanging it.
bool watcherCountsAfter(std::uint64_t before) {
    for (int waited = 0; waited < 10000; ++waited) {
        if (shim::gameFileChangesReported() > before) return true;
        Sleep(1);
    }
    return false;
}

// Adds and removes a frame file (either may be null), then dates the
// directory `secondsAgo` seconds back; returns once the watcher has counted
// the change.
void changeDirectory(const char* directory, const char* add, const char* remove,
                     unsigned secondsAgo) {
    const std::uint64_t before = shim::gameFileChangesReported();
    if (add != nullptr) writeFile(add);
    if (remove != nullptr) {
        ASSERT_TRUE(DeleteFileA(remove));
    }
    const std::string path = directory;
    ASSERT_TRUE(wintest::setModifiedFromNow(std::wstring(path.begin(), path.end()),
                                            -static_cast<long long>(secondsAgo)))
        << directory;
    if (add != nullptr || remove != nullptr) {
        ASSERT_TRUE(watcherCountsAfter(before)) << "no change notification counted";
    }
}

// Frame files added and removed between draws are seen by the next draw,
// also when the directory's time says it changed long ago.
TEST(SceneImagesOnWindows, FrameFilesAddedOrRemovedBetweenDraws) {
    ASSERT_TRUE(CreateDirectoryA("growing", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    writeFile("growing\\1.png");
    shim::NodeRef node = shim::makeObjectNode();
    node->image = "growing";
    node->currentFrame = 2;
    node->totalFrames = 3;
    struct Step {
        const char* add;
        const char* remove;
        unsigned secondsAgo;
        const char* expected;
    } steps[] = {
        {nullptr, nullptr, 3600, "growing/1.png"},
        {nullptr, nullptr, 3600, "growing/1.png"},
        {"growing\\2.png", nullptr, 3000, "growing/2.png"},
        {nullptr, "growing\\2.png", 2400, "growing/1.png"},
        {"growing\\3.png", "growing\\1.png", 1800, "growing/3.png"},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        changeDirectory("growing", step.add, step.remove, step.secondsAgo);
        shim::beginImageDraw();
        EXPECT_EQ(shim::resolveNodeImagePath(*node), step.expected);
    }
}

// The texture a node draws for a frame directory is remembered from draw
// to draw, yet follows what the directory holds: frame files added and
// removed (seen through the game directory's change notification, the
// directory's time long past each time) and the node's frame changed.
TEST(SceneImagesOnWindows, RememberedFrameImagesFollowTheDirectory) {
    ASSERT_TRUE(CreateDirectoryA("kept", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    writeFile("kept\\1.png");
    DeleteFileA("kept\\2.png");  // left by an earlier run
    DeleteFileA("kept\\3.png");
    // No directory of the earlier tests is remembered (a missing one would
    // have every draw resolve every frame again).
    shim::resetSceneImagesForTesting();
    shim::NodeRef node = shim::makeObjectNode();
    node->image = "kept";
    node->totalFrames = 3;
    struct Step {
        const char* add;
        const char* remove;
        std::int32_t frame;
        unsigned secondsAgo;
        const char* expected;
    } steps[] = {
        {nullptr, nullptr, 2, 3600, "kept/1.png"},
        {nullptr, nullptr, 2, 3600, "kept/1.png"},  // nothing changed: remembered
        {"kept\\2.png", nullptr, 2, 3000, "kept/2.png"},
        {nullptr, nullptr, 2, 3000, "kept/2.png"},
        {nullptr, nullptr, 3, 3000, "kept/1.png"},  // another frame, its file missing
        {"kept\\3.png", nullptr, 3, 2400, "kept/3.png"},
        {nullptr, "kept\\3.png", 3, 1800, "kept/1.png"},
        {nullptr, nullptr, 2, 1800, "kept/2.png"},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        changeDirectory("kept", step.add, step.remove, step.secondsAgo);
        node->currentFrame = step.frame;
        shim::beginImageDraw();
        EXPECT_EQ(shim::nodeImageFor(*node, 1.0f).record, &shim::textureForPath(step.expected));
    }
}

}  // namespace
