// What frame directories cost a game: nodes that claim 2^31-1 frames and
// show an empty directory under a path too long to open, or one whose
// modification time lies in the future (a clock set back), are drawn four
// times, from the process's start, well within 10 seconds: no draw probes a
// file per frame. A frame file such a directory holds is still found.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "object_node.h"
#include "player.h"
#include "player_record.h"
#include "reference_gdraw.h"
#include "scene_drawing.h"
#include "scene_images.h"
#include "shim_state.h"
#include "texture_cache.h"
#include "win_test_support.h"

namespace {

constexpr int kNodesPerKind = 10;
constexpr std::int32_t kClaimedFrames = 2147483647;

std::uint64_t fileTime(const FILETIME& t) {
    return static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

// Seconds since this process was started.
double secondsSinceProcessStart() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    return static_cast<double>(fileTime(now) - fileTime(created)) / 1e7;
}

// Makes a directory below the working directory whose path is longer than
// the frame paths leave room for a name; returns its relative name.
std::string makeLongDirectory() {
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring full = std::wstring(L"\\\\?\\") + cwd;
    std::string relative;
    for (int level = 0; level < 5; ++level) {
        const std::string part(100, static_cast<char>('a' + level));
        full += L"\\" + std::wstring(part.begin(), part.end());
        CreateDirectoryW(full.c_str(), nullptr);
        relative += (level ? "/" : "") + part;
    }
    return relative;  // 504 bytes
}

TEST(FrameDirectoryCost, HugeFrameCountsLongPathsAndFutureTimesStayCheap) {
    const std::string longDirectory = makeLongDirectory();
    ASSERT_GT(longDirectory.size(), 495u);
    ASSERT_TRUE(CreateDirectoryA("future", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryA("future_with_frame", nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    {
        std::FILE* f = std::fopen("future_with_frame/7.png", "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // Both dated an hour ahead.
    ASSERT_TRUE(wintest::setModifiedFromNow(L"future", 3600));
    ASSERT_TRUE(wintest::setModifiedFromNow(L"future_with_frame", 3600));

    refhost::Device device;
    ASSERT_TRUE(device.create());
    refhost::ReferenceGDraw table(device.device, device.context);
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 64, 64));
    shim::shimState().installGDraw(table.table());

    YoxiPlayer player;
    player.root = shim::makeObjectNode();
    player.sceneName = "Frames";
    player.stageWidth = player.stageHeight = 64;
    player.displayWidth = player.displayHeight = 64;
    for (const std::string& directory : {longDirectory, std::string("future")}) {
        for (int i = 0; i < kNodesPerKind; ++i) {
            shim::NodeRef n = shim::makeObjectNode();
            n->image = directory;
            n->currentFrame = 5;
            n->totalFrames = kClaimedFrames;
            player.root->appendChild(n);
        }
    }
    for (int draw = 0; draw < 4; ++draw) {
        target.bind(device.context);
        shim::drawScene(&player);
    }
    const double elapsed = secondsSinceProcessStart();
    std::printf("four draws of %d frame-directory nodes: %.2f s from process start\n",
                2 * kNodesPerKind, elapsed);
    EXPECT_LT(elapsed, 10.0);

    // What the draws resolved: nothing in the empty directories, and the
    // one frame file of a directory from the future.
    for (const char* directory : {longDirectory.c_str(), "future", "future_with_frame"}) {
        shim::NodeRef n = shim::makeObjectNode();
        n->image = directory;
        n->currentFrame = 5;
        n->totalFrames = kClaimedFrames;
        shim::beginImageDraw();
        EXPECT_EQ(shim::resolveNodeImagePath(*n),
                  std::string(directory) == "future_with_frame" ? "future_with_frame/7.png" : "")
            << directory;
    }
    shim::shimState().gdraw = nullptr;
}

}  // namespace
