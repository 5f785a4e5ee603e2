// Discovery through the DLL (YOXI_SHIM_DISCOVER=1): a game that plays an
// unknown movie leaves its row skeleton in uiassets/discovered.tsv and a
// bundle of what it built in uiassets/discovered/, once per movie; a place
// that cannot be written gives a log line and the game runs on. Each run is a
// child process, since the switch is read once per process.
#include <gtest/gtest.h>

#include <string>

#include "win_test_support.h"

namespace {

// Sets the switch in the test's own environment because the child inherits it at start, and
// removes it afterwards so that later tests start their children without it. The result is the
// child's exit code, so 0 means that every step of its short game gave the expected answer.
int runDiscovering(const std::wstring& dir, const std::wstring& hint) {
    SetEnvironmentVariableW(L"YOXI_SHIM_DISCOVER", L"1");
    const int rc = wintest::runProgram(L"yoxi_discover_child.exe", hint, dir);
    SetEnvironmentVariableW(L"YOXI_SHIM_DISCOVER", nullptr);
    return rc;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(DiscoveryThroughDll, WritesTheRowOnceAndTheBundleOfWhatTheGameBuilt) {
    const std::wstring dir = wintest::scratchDir() + L"discover\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    ASSERT_EQ(runDiscovering(dir, L"movies\\Pause.swf"), 0) << "first failed step of the child";
    // The path differs but the file name is the same, so this run meets a movie that already has
    // its row.
    ASSERT_EQ(runDiscovering(dir, L"other\\Pause.swf"), 0) << "a second run";

    const std::string rows = wintest::readFileBytes(dir + L"uiassets\\discovered.tsv");
    // The line breaks at both ends make the search match a whole line. The path is the one from
    // the first run, so a row rewritten by the second run would not match.
    const std::string row = "\r\nPause\t0\t00000000\t1280\t720\t30\tmovies\\Pause.swf\r\n";
    ASSERT_TRUE(contains(rows, row)) << rows;
    // The first and last match coincide only if the row occurs once; the assertion above rules out
    // that both are npos.
    EXPECT_EQ(rows.find(row), rows.rfind(row)) << "one row for the movie: " << rows;
    EXPECT_EQ(rows.substr(rows.size() - row.size()), row) << rows;

    const std::string bundle = wintest::readFileBytes(dir + L"uiassets\\discovered\\Pause.scene");
    // The numbers are the child's writes: 40 and 60.25 are the x and y of menu, 1.5 is the scaleX
    // of title, and resume keeps 0, 0, 1, 1. The label of resume comes from its Init call, not
    // from a value write.
    EXPECT_TRUE(contains(bundle,
                         "\r\nN\t0\t-\t-\tmenu\t-\t1\t40\t60.25\t1\t1\r\n"
                         "N\t1\t-\t-\ttitle\t-\t1\t0\t0\t1.5\t1\r\n"
                         "N\t1\t-\t-\tresume\t-\t1\t0\t0\t1\t1\r\n"
                         "T\tmenu.title\tPaused\r\n"
                         "T\tmenu.resume\tResume\r\n"))
        << bundle;
    EXPECT_TRUE(contains(bundle, "\r\n#   menu.resume.Init(string, number): \"Resume\", 1 (1)\r\n"))
        << bundle;
    // The child only reads this label, so subtitle appears as a path that held nothing and not
    // among the nodes.
    EXPECT_TRUE(contains(bundle, "\r\n#   menu.subtitle.label (1)\r\n")) << bundle;

    const std::string log = wintest::readFileBytes(dir + L"yoxi_shim.log");
    // The counts follow from the child's steps: menu, title and resume are the nodes, Init is the
    // call and subtitle.label is the path. The bundle line comes directly after the destroy line,
    // so a game that never destroys its player would not produce this pair.
    EXPECT_TRUE(contains(log,
                         "player destroy: other\\Pause.swf\r\n"
                         "discover: wrote uiassets/discovered/Pause.scene (3 nodes, 1 calls, 1 "
                         "paths read that held nothing)\r\n"))
        << log;
    EXPECT_FALSE(contains(log, "discover: row of")) << "the second run adds no row: " << log;
}

TEST(DiscoveryThroughDll, UnwritablePlacesGiveLogLinesAndTheGameRunsOn) {
    const std::wstring dir = wintest::scratchDir() + L"discover-blocked\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    // CreateDirectoryW makes only the last part of a path, so uiassets has to exist before the
    // obstacles go in.
    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    // A directory takes the name of the rows file and, below, a file takes the name of the bundle
    // directory, so each of the two writes fails for its own reason.
    CreateDirectoryW((dir + L"uiassets\\discovered.tsv").c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\discovered", "in the way");
    ASSERT_EQ(runDiscovering(dir, L"movies\\Pause.swf"), 0) << "first failed step of the child";
    const std::string log = wintest::readFileBytes(dir + L"yoxi_shim.log");
    EXPECT_TRUE(contains(log,
                         "discover: cannot write uiassets/discovered.tsv (row of Pause not "
                         "added)\r\n"))
        << log;
    EXPECT_TRUE(contains(log,
                         "discover: cannot create directory uiassets/discovered "
                         "(uiassets/discovered/Pause.scene not written)\r\n"))
        << log;
}

// The game directory's discovery places are links out of it (made by the
// test's fixture on the Linux side): nothing is written outside, and the log
// says why, once for each.
TEST(DiscoveryThroughDll, LinksOutOfTheGameDirectoryAreNotWrittenThrough) {
    wchar_t named[MAX_PATH] = {};
    // The call returns 0 for an unset variable and the needed size, terminator included, when the
    // buffer is too small: a value of 260 characters gives 261. Both cases skip the test, so the
    // paths below are never built from an incomplete name.
    const DWORD length = GetEnvironmentVariableW(L"YOXI_LINKED_GAME_DIR", named, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) GTEST_SKIP() << "no linked game directory prepared";
    const std::wstring dir = std::wstring(named) + L"\\";
    const std::wstring outside = std::wstring(named) + L"-outside\\";
    ASSERT_EQ(runDiscovering(dir, L"movies\\Pause.swf"), 0) << "first failed step of the child";
    // Invalid attributes mean that nothing exists under that name, so a file created through the
    // link would fail the check even if it were empty.
    EXPECT_EQ(GetFileAttributesW((outside + L"rows.tsv").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((outside + L"bundles\\Pause.scene").c_str()),
              INVALID_FILE_ATTRIBUTES);
    const std::string log = wintest::readFileBytes(dir + L"yoxi_shim.log");
    EXPECT_TRUE(contains(log,
                         "discover: nothing written to uiassets/discovered.tsv: "
                         "uiassets/discovered.tsv is a link to nothing\r\n"))
        << log;
    EXPECT_TRUE(contains(log,
                         "discover: nothing written to uiassets/discovered/Pause.scene: "
                         "uiassets/discovered leads outside the game directory\r\n"))
        << log;
}

TEST(DiscoveryThroughDll, SwitchedOffNothingIsWritten) {
    const std::wstring dir = wintest::scratchDir() + L"discover-off\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    // Starts the child directly, without runDiscovering, so the switch stays unset while the same
    // game is played.
    ASSERT_EQ(wintest::runProgram(L"yoxi_discover_child.exe", L"movies\\Pause.swf", dir), 0);
    EXPECT_EQ(GetFileAttributesW((dir + L"uiassets").c_str()), INVALID_FILE_ATTRIBUTES);
    const std::string log = wintest::readFileBytes(dir + L"yoxi_shim.log");
    EXPECT_FALSE(contains(log, "discover:")) << log;
}

}  // namespace
