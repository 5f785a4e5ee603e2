// The log as the Windows C runtime writes it: CR LF line ends, one fresh
// file per process, numbers unaffected by the game's locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "win_test_support.h"

namespace {

using wintest::LogTail;

TEST(LogThroughDll, LinesEndInCrLf) {
    LogTail tail;
    YOXI_ENTRY(YoxiInit)(nullptr);
    YOXI_ENTRY(YoxiGDrawSendWarning)(nullptr, "two%cparts", '\n');
    EXPECT_EQ(tail.bytes(), "YoxiInit\r\nGDrawWarning: two\r\nparts\r\n");
}

TEST(LogThroughDll, EachProcessStartsAFreshLog) {
    const std::wstring dir = wintest::scratchDir() + L"truncation\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    ASSERT_EQ(wintest::runProgram(L"yoxi_log_child.exe", L"first-run", dir), 0);
    const std::string first = wintest::readFileBytes(dir + L"yoxi_shim.log");
    // A directory without uiassets/: the registry is looked for once, at the
    // first player creation.
    const std::string noRegistry =
        "scene_registry: uiassets/scenes.tsv not found (cwd must be game dir)\r\n";
    EXPECT_EQ(first, noRegistry +
                         "player create: UNIDENTIFIED swf size=0 hint=first-run\r\n"
                         "player destroy: first-run\r\n");
    ASSERT_EQ(wintest::runProgram(L"yoxi_log_child.exe", L"second", dir), 0);
    EXPECT_EQ(wintest::readFileBytes(dir + L"yoxi_shim.log"),
              noRegistry +
                  "player create: UNIDENTIFIED swf size=0 hint=second\r\n"
                  "player destroy: second\r\n");
}

// YOXI_SHIM_AUTHOR_LOG=1 adds, after the UNIDENTIFIED line, the movie's
// CRC-32 and a registry row ready to paste; the rest of the log is unchanged.
TEST(LogThroughDll, AuthorLogAddsTheCrcAndARowToPaste) {
    const std::wstring dir = wintest::scratchDir() + L"author\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    SetEnvironmentVariableW(L"YOXI_SHIM_AUTHOR_LOG", L"1");
    const int rc = wintest::runProgram(L"yoxi_log_child.exe", L"movies/Pause.swf", dir);
    SetEnvironmentVariableW(L"YOXI_SHIM_AUTHOR_LOG", nullptr);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(wintest::readFileBytes(dir + L"yoxi_shim.log"),
              "scene_registry: uiassets/scenes.tsv not found (cwd must be game dir)\r\n"
              "player create: UNIDENTIFIED swf size=0 hint=movies/Pause.swf\r\n"
              "author: movie crc=00000000 size=0; registry row: "
              "Pause\t0\t00000000\t1280\t720\t30\tmovies/Pause.swf\r\n"
              "player destroy: movies/Pause.swf\r\n");
}

TEST(LogThroughDll, UnwritableLogLeavesEveryResultUnchanged) {
    // A directory named like the log makes the open fail for the child's whole run.
    const std::wstring dir = wintest::scratchDir() + L"blocked\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    CreateDirectoryW((dir + L"yoxi_shim.log").c_str(), nullptr);
    EXPECT_EQ(wintest::runProgram(L"yoxi_log_child.exe", L"quiet", dir), 0);
    const DWORD attributes = GetFileAttributesW((dir + L"yoxi_shim.log").c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

struct Warning {
    void* context;
    int32_t code;
    std::string message;
};
std::vector<Warning> g_warnings;

void onWarning(void*, void* context, int32_t code, const char* message) {
    g_warnings.push_back({context, code, message});
}

TEST(LogThroughDll, NumbersIgnoreTheGamesLocale) {
    // The game may switch the process locale; the C runtime would then write
    // "2,5". The library's log and messages keep the full stop.
    ASSERT_NE(std::setlocale(LC_ALL, "German"), nullptr);
    char runtime[32];
    std::snprintf(runtime, sizeof runtime, "%g", 2.5);
    EXPECT_STREQ(runtime, "2,5");  // the locale really is in effect

    g_warnings.clear();
    int context = 0;
    YOXI_ENTRY(YoxiSetWarningCallback)(&onWarning, nullptr);
    LogTail tail;
    YOXI_ENTRY(YoxiGDrawSendWarning)(&context, "scale %g alpha %.2f size %d", 2.5, 0.75, 12);
    std::setlocale(LC_ALL, "C");
    YOXI_ENTRY(YoxiSetWarningCallback)(nullptr, nullptr);
    EXPECT_EQ(tail.bytes(), "GDrawWarning: scale 2.5 alpha 0.75 size 12\r\n");
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(g_warnings[0].context, &context);
    EXPECT_EQ(g_warnings[0].code, 101);
    EXPECT_EQ(g_warnings[0].message, "scale 2.5 alpha 0.75 size 12");
}

TEST(LogThroughDll, GDrawPointerIsPrintedAsTheRuntimeDoes) {
    LogTail tail;
    YOXI_ENTRY(YoxiSetGDraw)(reinterpret_cast<YoxiGDraw*>(uintptr_t{0xBEEF0}));
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    char expected[64];
    // What the Windows C runtime itself prints for %p.
    _snprintf(expected, sizeof expected, "%p", reinterpret_cast<void*>(uintptr_t{0xBEEF0}));
    EXPECT_EQ(tail.lines(), (std::vector<std::string>{std::string("gdraw installed: ") + expected,
                                                      "gdraw installed: 0000000000000000"}));
}

}  // namespace
