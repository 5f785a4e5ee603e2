// More frame directories than the library watches (a stranger's bundle may
// name thousands): the watches stop at their bound, and the directories
// beyond it are looked at on every draw instead, so a frame file added to
// any of them is still drawn by the next draw.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame_directory.h"
#include "object_node.h"
#include "scene_images.h"
#include "win_test_support.h"

namespace {

constexpr int kDirectories = 600;  // more than the 512 watches

void writeFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs("x", f);
    std::fclose(f);
}

TEST(FrameDirectoryWatches, DirectoriesBeyondTheWatchesAreLookedAtEachDraw) {
    ASSERT_TRUE(CreateDirectoryA("many", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    std::vector<shim::NodeRef> nodes;
    for (int i = 0; i < kDirectories; ++i) {
        const std::string directory = "many/d" + std::to_string(i);
        ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        writeFile(directory + "/1.png");
        ASSERT_TRUE(
            wintest::setModifiedFromNow(std::wstring(directory.begin(), directory.end()), -3600))
            << directory;
        shim::NodeRef node = shim::makeObjectNode();
        node->image = directory;
        node->currentFrame = 2;
        node->totalFrames = 2;
        nodes.push_back(node);
    }
    auto draw = [&] {
        shim::beginImageDraw();
        std::vector<std::string> paths;
        for (const shim::NodeRef& node : nodes) paths.push_back(shim::resolveNodeImagePath(*node));
        return paths;
    };
    for (int round = 0; round < 2; ++round) {
        const std::vector<std::string> paths = draw();
        for (int i = 0; i < kDirectories; ++i) {
            EXPECT_EQ(paths[i], "many/d" + std::to_string(i) + "/1.png");
        }
    }
    // The first directories have watches, the last ones none; either way,
    // frame 2's file is drawn by the very next draw.
    for (const int i : {0, kDirectories - 1}) {
        SCOPED_TRACE("directory " + std::to_string(i));
        const std::string directory = "many/d" + std::to_string(i);
        writeFile(directory + "/2.png");
        const std::vector<std::string> paths = draw();
        EXPECT_EQ(paths[i], directory + "/2.png");
    }
    shim::stopWatchingGameFiles();
}

}  // namespace
