// Files for the tests of the authoring tools, and a game directory of its
// own for each test: an empty GAMEDIR under a temporary folder named after
// the process and the test, with room beside it for the movies the test
// writes; removed after the test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A file's bytes ("" when it cannot be read).
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Writes the bytes as the file, making its folders.
inline void spit(const std::filesystem::path& p, const std::string& s) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

class GameDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("yoxi_game_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        game_ = root_ / "game";
        std::filesystem::create_directories(game_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_, game_;
};
