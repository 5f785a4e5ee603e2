// Game directories where the log cannot be created: one where a directory
// named yoxi_shim.log is in the way, and one where no file can be created at
// all (prepared read-only by the test set-up, see read_only_dir.sh). Every
// working family of entry points still gives its normal results. The calls
// run in a child process, so that the log's first open happens there, in
// that directory.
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

TEST(UnwritableGameDirectory, EveryEntryPointFamilyWorksInAReadOnlyDirectory) {
    wchar_t named[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"YOXI_READ_ONLY_GAME_DIR", named, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        GTEST_SKIP() << "no read-only game directory was prepared";
    std::wstring dir(named, length);
    for (wchar_t& c : dir)
        if (c == L'/') c = L'\\';
    dir += L"\\";

    // The directory must really refuse new files, else this case proves nothing.
    const std::wstring probe = dir + L"probe.txt";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        DeleteFileW(probe.c_str());
        GTEST_SKIP() << "the file system could not make the game directory read-only";
    }

    EXPECT_EQ(wintest::runProgram(L"yoxi_unwritable_child.exe", L"", dir), 0)
        << "the number of the first failed check of the child";
    EXPECT_EQ(GetFileAttributesW((dir + L"yoxi_shim.log").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
