// A process started outside a game directory: no uiassets/scenes.tsv. The
// registry stays empty for the life of the process and is not looked for again.
#include <gtest/gtest.h>

#include <string>

#include "win_test_support.h"

namespace {

TEST(SceneRegistryMissing, LogsOnceAndLeavesEveryMovieUnidentified) {
    wintest::LogTail log;
    YoxiPlayer* first = YOXI_ENTRY(YoxiPlayerCreateFromMemory)("abc", 3, nullptr);
    // Appearing later does not help: the file was tried once.
    const std::wstring dir = wintest::scratchDir();
    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv", "Late\t3\t352441C2\r\n");
    YoxiPlayer* second = YOXI_ENTRY(YoxiPlayerCreateFromMemory)("abc", 3, nullptr);

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "scene_registry: uiassets/scenes.tsv not found (cwd must be game dir)");
    EXPECT_EQ(lines[1], "player create: UNIDENTIFIED swf size=3 hint=");
    EXPECT_EQ(lines[2], "player create: UNIDENTIFIED swf size=3 hint=");
    YOXI_ENTRY(YoxiPlayerDestroy)(first);
    YOXI_ENTRY(YoxiPlayerDestroy)(second);
}

}  // namespace
