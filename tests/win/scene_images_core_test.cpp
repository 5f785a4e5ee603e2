// Frame-image lookup with Windows paths: a missing directory ends the search
// at once, and paths are cleaned up the way Windows opens files, so the
// directory check and the frame files agree.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "frame_directory.h"
#include "object_node.h"
#include "scene_images.h"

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

}  // namespace
