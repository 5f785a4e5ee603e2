// A game directory where the log cannot be created (a directory named
// yoxi_shim.log is in the way): every working family of entry points still
// gives its normal results. The calls run in a child process, so that the
// log's first open happens there, in that directory.
#include <gtest/gtest.h>

#include "win_test_support.h"

namespace {

TEST(UnwritableGameDirectory, EveryEntryPointFamilyWorksWithoutALog) {
    const std::wstring dir = wintest::scratchDir() + L"nolog\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    CreateDirectoryW((dir + L"yoxi_shim.log").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets\\scenes").c_str(), nullptr);
    // The movie "123456789" (9 bytes, CRC-32 CBF43926) is the scene Menu.
    wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv",
                            "Menu\t9\tCBF43926\t800\t600\t30\tmenu\r\n");
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\Menu.scene",
                            "N\t0\t-\t-\tPlay\t-\t2\t10\t20\t1\t1\r\n"
                            "N\t0\t-\t-\tQuit\t-\t2\t10\t80\t1\t1\r\n"
                            "V\tPlay\t-\tQuit\t-\t-\r\n");

    EXPECT_EQ(wintest::runProgram(L"yoxi_unwritable_child.exe", L"", dir), 0)
        << "the number of the first failed check of the child";
    const DWORD attributes = GetFileAttributesW((dir + L"yoxi_shim.log").c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
