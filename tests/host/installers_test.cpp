/*
 * Checks the functions through which callbacks and the drawing interface are installed, warnings
 * are sent and memory is allocated. Installed pointers are read back from the process-wide
 * shimState(), and log output through a ProcessLogTail made before the calls it covers. A warning
 * is formatted, logged and handed to the installed callback, here recordWarning, which collects it
 * in g_warnings. That vector and the installed callback outlast a single test, so the warning test
 * clears both before it starts and uninstalls its callback at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shim_state.h"
#include "test_files.h"
#include "yoxi_shim.h"

namespace {

// One received warning. The message is copied into a string so that it can be checked after the
// callback has returned.
struct Warning {
    void* user;
    void* context;
    int32_t code;
    std::string message;
};
std::vector<Warning> g_warnings;

void recordWarning(void* user, void* context, int32_t code, const char* message) {
    g_warnings.push_back({user, context, code, message});
}

TEST(Installers, StoreWhatTheGameHandsOver) {
    int user = 0;
    // The function serves only as a recognisable address. It is stored and compared but not
    // called, which through this cast type would be undefined.
    auto callback = reinterpret_cast<YoxiOpaqueCallback>(&recordWarning);
    YoxiSetCustomDrawCallback(callback, &user);
    YoxiSetTextureSubstitutionCallbacks(callback, nullptr, &user);
    shim::ShimState& s = shim::shimState();
    EXPECT_EQ(s.customDrawCallback.load(), callback);
    EXPECT_EQ(s.customDrawUserData.load(), &user);
    EXPECT_EQ(s.textureSubstitutionFirst.load(), callback);
    EXPECT_EQ(s.textureSubstitutionSecond.load(), nullptr);
    EXPECT_EQ(s.textureSubstitutionUserData.load(), &user);

    testfiles::ProcessLogTail tail;
    // The pointer is made up and must not be followed: the installer only stores it and logs it as
    // 16 hex digits.
    YoxiSetGDraw(reinterpret_cast<YoxiGDraw*>(std::uintptr_t{0x1234}));
    YoxiSetGDraw(nullptr);
    EXPECT_EQ(s.gdraw.load(), nullptr);
    EXPECT_EQ(tail.text(),
              "gdraw installed: 0000000000001234\ngdraw installed: 0000000000000000\n");
}

TEST(Installers, InitLogsOneLineEachTime) {
    testfiles::ProcessLogTail tail;
    YoxiInit(nullptr);
    YoxiInit(nullptr);
    EXPECT_EQ(tail.text(), "YoxiInit\nYoxiInit\n");
}

TEST(GDrawWarning, IsLoggedAndPassedToTheCallbackCutTo1023Characters) {
    g_warnings.clear();
    // Without a callback the warning must still reach the log.
    YoxiSetWarningCallback(nullptr, nullptr);
    testfiles::ProcessLogTail tail;
    YoxiGDrawSendWarning(nullptr, "texture %d of %s", 3, "menu");
    EXPECT_TRUE(g_warnings.empty());
    EXPECT_EQ(tail.text(), "GDrawWarning: texture 3 of menu\n");

    int user = 0, context = 0;
    YoxiSetWarningCallback(&recordWarning, &user);
    const std::string longText(2000, 'w');
    testfiles::ProcessLogTail tail2;
    // The formatted text has 2001 characters and is cut to 1023, so the closing "!" is lost from
    // both the log and the callback's message.
    YoxiGDrawSendWarning(&context, "%s!", longText.c_str());
    // 0.25 lies exactly halfway between 0.2 and 0.3, and the default rounding picks the even
    // digit, hence "0.2".
    YoxiGDrawSendWarning(nullptr, "%.1f", 0.25);
    ASSERT_EQ(g_warnings.size(), 2u);
    EXPECT_EQ(g_warnings[0].user, &user);
    EXPECT_EQ(g_warnings[0].context, &context);
    EXPECT_EQ(g_warnings[0].code, 101);
    EXPECT_EQ(g_warnings[0].message, std::string(1023, 'w'));
    EXPECT_EQ(g_warnings[1].message, "0.2");
    EXPECT_EQ(g_warnings[1].code, 101);
    EXPECT_EQ(tail2.text(), "GDrawWarning: " + std::string(1023, 'w') + "\nGDrawWarning: 0.2\n");
    // The user pointer refers to a local variable, so the callback must not outlive this test.
    YoxiSetWarningCallback(nullptr, nullptr);
}

TEST(GDrawAllocation, AllocatesFromTheProcessHeap) {
    void* a = YoxiGDrawMalloc(64);
    void* b = YoxiGDrawMallocAnnotated(32, "file.cpp", 12);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 1, 64);
    YoxiGDrawFree(a);
    YoxiGDrawFree(b);
    YoxiGDrawFree(nullptr);
    // The request is 4097 bytes short of 2^64. It must fail with null and not wrap round to a
    // small block.
    EXPECT_EQ(YoxiGDrawMalloc(~uint64_t{0} - 4096), nullptr);
}

}  // namespace
