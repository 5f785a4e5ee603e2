#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "text_format.h"

// These cases hand the formatter what printf's format checker rejects (a
// null %s, malformed directives): the formatter's answer to them is the point.
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-overflow"
#pragma GCC diagnostic ignored "-Wformat-extra-args"

namespace {

TEST(FormatText, ProducesPrintfTextForTheConversionsTheLibraryUses) {
    EXPECT_EQ(shim::formatText("player create: scene=%s (%dx%d @%.0f) doc=%s", "MainMenu", 1280,
                               720, 30.0, "menu"),
              "player create: scene=MainMenu (1280x720 @30) doc=menu");
    EXPECT_EQ(shim::formatText("swf size=%u hint=%s", 4294967295u, ""),
              "swf size=4294967295 hint=");
    EXPECT_EQ(shim::formatText("%g|%g|%g", 2.5, 1e15, 123456789.5), "2.5|1e+15|1.23457e+08");
    EXPECT_EQ(shim::formatText("%.2f;%5.1f|%-5d|%05d|%+d", 0.5, 2.25, 7, -42, 3),
              "0.50;  2.2|7    |-0042|+3");
    EXPECT_EQ(
        shim::formatText("%zu %lld %llu %ld", std::size_t{12}, -5LL, 18446744073709551615ULL, 9L),
        "12 -5 18446744073709551615 9");
    EXPECT_EQ(shim::formatText("%x %X %#x %o %c %%", 255u, 255u, 255u, 8u, 'q'),
              "ff FF 0xff 10 q %");
    EXPECT_EQ(shim::formatText("%s|%.3s|%*d", static_cast<const char*>(nullptr), "abcdef", 4, 1),
              "(null)|abc|   1");
    EXPECT_EQ(shim::formatText("%e %E %G", 1234.5, 0.00012, 1e-10),
              "1.234500e+03 1.200000E-04 1E-10");
}

TEST(FormatText, PrintsPointersAsTheWindowsRuntimeDoes) {
    EXPECT_EQ(shim::formatText("%p", static_cast<void*>(nullptr)), "0000000000000000");
    EXPECT_EQ(shim::formatText("%p", reinterpret_cast<void*>(std::uintptr_t{0xABC123})),
              "0000000000ABC123");
}

TEST(FormatText, NeverWritesThroughPercentN) {
    int target = 77;
    // %n is consumed with its argument but writes nothing; the next argument still lines up.
    EXPECT_EQ(shim::formatText("ab%n%d", &target, 5), "ab5");
    EXPECT_EQ(target, 77);
}

// "%.Ns" reads at most N bytes: text that ends right before an unreadable
// page, with no zero byte, is cut without touching the page.
TEST(FormatText, PrecisionBoundsTheBytesReadOfAString) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* block =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    char* const guard = static_cast<char*>(block) + page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    char* const text = guard - 4;
    std::memcpy(text, "abcd", 4);  // no terminator before the guard page
    EXPECT_EQ(shim::formatText("[%.4s]", text), "[abcd]");
    EXPECT_EQ(shim::formatText("[%.2s]", text), "[ab]");
    EXPECT_EQ(shim::formatText("[%.*s]", 3, text), "[abc]");
    text[3] = '\0';
    EXPECT_EQ(shim::formatText("[%.4s]", text), "[abc]");  // a zero within N still ends it
    EXPECT_EQ(shim::formatText("[%.0s]", text), "[]");
    munmap(block, 2 * page);
}

TEST(FormatText, KeepsMalformedDirectivesAsText) {
    EXPECT_EQ(shim::formatText("100%"), "100%");
    EXPECT_EQ(shim::formatText("%q and %d", 4), "%q and 4");
}

}  // namespace
