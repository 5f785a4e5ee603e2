/*
 * Checks the log at two levels: a log file object used directly, and the process-wide log reached
 * through library calls. The file tests write lines and read the file back, covering lazy opening,
 * failed opens and concurrent writers. The process-wide tests use an observer that probes the
 * process mutex on each line, and a tail that captures formatted text. The observer and its
 * counters are global, so they are set up and removed around the calls they watch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shim_log.h"
#include "shim_state.h"
#include "test_files.h"
#include "yoxi_shim.h"

namespace {

TEST(LogFile, OpensLazilyTruncatesAndWritesOneFlushedLinePerMessage) {
    testfiles::write("lazy.log", "left over from an earlier run\n");
    shim::LogFile log("lazy.log");
    // Nothing happens before the first message.
    EXPECT_EQ(testfiles::read("lazy.log"), "left over from an earlier run\n");
    ASSERT_TRUE(log.writeLine("first"));
    EXPECT_EQ(testfiles::read("lazy.log"), "first\n");  // truncated, and on disk at once
    // Newlines inside a message pass through unchanged and one more is appended, so the empty
    // message after this leaves a blank line.
    ASSERT_TRUE(log.writeLine("two\nlines"));
    ASSERT_TRUE(log.writeLine(""));
    EXPECT_EQ(testfiles::read("lazy.log"), "first\ntwo\nlines\n\n");
}

TEST(LogFile, DropsMessagesWhileTheFileCannotBeOpenedAndRetries) {
    // A directory in the file's place makes every open fail.
    ASSERT_EQ(mkdir("blocked.log", 0755), 0);
    shim::LogFile log("blocked.log");
    EXPECT_FALSE(log.writeLine("dropped"));
    // The same log object is used again once the directory is gone, so an earlier failure must not
    // be remembered as final.
    ASSERT_EQ(rmdir("blocked.log"), 0);
    EXPECT_TRUE(log.writeLine("kept"));
    EXPECT_EQ(testfiles::read("blocked.log"), "kept\n");
}

TEST(LogFile, LinesFromSeveralThreadsNeverInterleave) {
    shim::LogFile log("threads.log");
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            // One repeated letter per thread, 'a' to 'd', so a mixed line shows up as a wrong
            // length or a second letter.
            const std::string line(40, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) log.writeLine(line);
        });
    }
    // Joining first ensures that all 8000 lines are written before the file is read.
    for (auto& thread : threads) thread.join();
    std::istringstream text(testfiles::read("threads.log"));
    std::string line;
    int lines = 0;
    while (std::getline(text, line)) {
        ++lines;
        ASSERT_EQ(line.size(), 40u) << "line " << lines << ": \"" << line << "\"";
        ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << line;
    }
    EXPECT_EQ(lines, kThreads * kLines);
}

// Lines written while the process mutex was held, seen by the log observer.
int g_linesUnderLock = 0;
int g_linesSeen = 0;

void countLinesUnderLock(const std::string&) {
    ++g_linesSeen;
    std::mutex& mutex = shim::shimState().mutex;
    if (mutex.try_lock()) {
        // Release at once, or the next library call that locks this mutex would block.
        mutex.unlock();
    } else {
        ++g_linesUnderLock;
    }
}

TEST(ShimLog, NoLineOfTheLockedTablesIsWrittenUnderTheProcessMutex) {
    static const unsigned char kMovie[16] = {'F', 'W', 'S', 9, 16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    shim::setLogObserverForTesting(&countLinesUnderLock);
    g_linesSeen = g_linesUnderLock = 0;
    const std::int32_t library = YoxiLibraryCreateFromMemory("locked/table.swf");
    YoxiLibraryDestroy(library);
    YoxiPlayer* player = YoxiPlayerCreateFromMemory(kMovie, sizeof kMovie, nullptr);
    YoxiPlayerDestroy(player);
    shim::setLogObserverForTesting(nullptr);
    // Guards the next check, which would pass without meaning if the observer had never run.
    EXPECT_GE(g_linesSeen, 3);  // the library line, the player's creation and destruction
    EXPECT_EQ(g_linesUnderLock, 0);
}

TEST(ShimLog, FormatsThroughTheLibrarysOwnFormatter) {
    testfiles::ProcessLogTail tail;
    // A null pointer must print as sixteen zeros, where a platform's own %p may print something
    // else, such as "(nil)".
    shim::shimLog("gdraw installed: %p", static_cast<void*>(nullptr));
    shim::shimLog("%s %d %.0f %g", "x", -3, 29.6, 0.5);
    EXPECT_EQ(tail.text(), "gdraw installed: 0000000000000000\nx -3 30 0.5\n");
}

}  // namespace
