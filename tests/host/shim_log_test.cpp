#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shim_log.h"
#include "test_files.h"

namespace {

TEST(LogFile, OpensLazilyTruncatesAndWritesOneFlushedLinePerMessage) {
    testfiles::write("lazy.log", "left over from an earlier run\n");
    shim::LogFile log("lazy.log");
    // Nothing happens before the first message.
    EXPECT_EQ(testfiles::read("lazy.log"), "left over from an earlier run\n");
    ASSERT_TRUE(log.writeLine("first"));
    EXPECT_EQ(testfiles::read("lazy.log"), "first\n");  // truncated, and on disk at once
    ASSERT_TRUE(log.writeLine("two\nlines"));
    ASSERT_TRUE(log.writeLine(""));
    EXPECT_EQ(testfiles::read("lazy.log"), "first\ntwo\nlines\n\n");
}

TEST(LogFile, DropsMessagesWhileTheFileCannotBeOpenedAndRetries) {
    // A directory in the file's place makes every open fail.
    ASSERT_EQ(mkdir("blocked.log", 0755), 0);
    shim::LogFile log("blocked.log");
    EXPECT_FALSE(log.writeLine("dropped"));
    ASSERT_EQ(rmdir("blocked.log"), 0);
    EXPECT_TRUE(log.writeLine("kept"));
    EXPECT_EQ(testfiles::read("blocked.log"), "kept\n");
}

TEST(ShimLog, FormatsThroughTheLibrarysOwnFormatter) {
    testfiles::ProcessLogTail tail;
    shim::shimLog("gdraw installed: %p", static_cast<void*>(nullptr));
    shim::shimLog("%s %d %.0f %g", "x", -3, 29.6, 0.5);
    EXPECT_EQ(tail.text(), "gdraw installed: 0000000000000000\nx -3 30 0.5\n");
}

}  // namespace
