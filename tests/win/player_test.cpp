// The player through the real DLL: what only the Windows loader, calling
// convention, thread-local storage and performance counter show.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "win_test_support.h"

namespace {

// A player created as a game does, with a set-up record whose hint pointer
// sits at byte offset 56.
YoxiPlayer* createWithHint(const char* hint, const void* movie = "FWS", uint32_t size = 3) {
    unsigned char setup[96];
    std::memset(setup, 0xCD, sizeof setup);  // the library must read only the hint
    std::memcpy(setup + 56, &hint, sizeof hint);
    return YOXI_ENTRY(YoxiPlayerCreateFromMemory)(movie, size, setup);
}

TEST(PlayerThroughDll, PropertiesRecordHasTheGamesLayout) {
    YoxiPlayer* p = createWithHint("menu.swf");
    ASSERT_NE(p, nullptr);
    YOXI_ENTRY(YoxiPlayerSetStageSize)(p, 1920, -5);
    YOXI_ENTRY(YoxiPlayerSetFrameRate)(p, 24.5f);
    const auto* bytes = reinterpret_cast<const unsigned char*>(YOXI_ENTRY(YoxiPlayerProperties)(p));
    ASSERT_NE(bytes, nullptr);
    int32_t i32;
    float f32;
    double f64;
    std::memcpy(&i32, bytes + 0, 4);
    EXPECT_EQ(i32, 1920);
    std::memcpy(&i32, bytes + 4, 4);
    EXPECT_EQ(i32, -5);
    std::memcpy(&f32, bytes + 8, 4);
    EXPECT_EQ(f32, 24.5f);  // the float argument arrived intact
    std::memcpy(&f32, bytes + 12, 4);
    EXPECT_EQ(f32, 30.0f);
    std::memcpy(&i32, bytes + 16, 4);
    EXPECT_EQ(i32, 0);
    std::memcpy(&i32, bytes + 20, 4);
    EXPECT_EQ(i32, 9);
    std::memcpy(&f64, bytes + 24, 8);
    EXPECT_EQ(f64, 0.0);
    std::memcpy(&f64, bytes + 32, 8);
    EXPECT_EQ(f64, 0.0);
    std::memcpy(&f64, bytes + 40, 8);
    EXPECT_EQ(f64, 1.0 / 60.0);
    YOXI_ENTRY(YoxiPlayerDestroy)(p);
}

TEST(PlayerThroughDll, NullPlayerPropertiesAre48ZeroBytes) {
    const auto* bytes =
        reinterpret_cast<const unsigned char*>(YOXI_ENTRY(YoxiPlayerProperties)(nullptr));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(PlayerThroughDll, PropertiesRecordIsPerThread) {
    YoxiPlayer* a = createWithHint("a");
    YoxiPlayer* b = createWithHint("b");
    YOXI_ENTRY(YoxiPlayerSetStageSize)(a, 100, 100);
    YOXI_ENTRY(YoxiPlayerSetStageSize)(b, 200, 200);
    auto properties = YOXI_ENTRY(YoxiPlayerProperties);

    const PlayerProperties* mine = properties(a);
    const PlayerProperties* theirs = nullptr;
    int32_t theirWidth = 0;
    std::thread other([&] {
        theirs = properties(b);
        theirWidth = theirs->stageWidth;
    });
    other.join();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(theirWidth, 200);
    EXPECT_EQ(mine->stageWidth, 100);  // not overwritten by the other thread's call
    EXPECT_EQ(properties(a), mine);    // the same record on every call of a thread
    YOXI_ENTRY(YoxiPlayerDestroy)(a);
    YOXI_ENTRY(YoxiPlayerDestroy)(b);
}

TEST(PlayerThroughDll, ClockFollowsThePerformanceCounter) {
    YoxiPlayer* p = createWithHint("clock");
    auto ready = YOXI_ENTRY(YoxiPlayerReadyToTick);
    auto tick = YOXI_ENTRY(YoxiPlayerTickRS);
    auto properties = YOXI_ENTRY(YoxiPlayerProperties);

    EXPECT_EQ(ready(p), 1);  // due at once after creation
    tick(p);
    EXPECT_EQ(ready(p), 0);  // the next tick is one 30 fps period away

    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    Sleep(60);
    tick(p);
    QueryPerformanceCounter(&after);
    const double measured = properties(p)->lastTickSeconds;
    const double bound = double(after.QuadPart - before.QuadPart) / double(frequency.QuadPart);
    EXPECT_GE(measured, 0.055);
    EXPECT_LE(measured, bound + 0.001);
    EXPECT_EQ(properties(p)->elapsedSeconds, measured);  // after two ticks: the one interval
    EXPECT_EQ(properties(p)->tickCount, 2);
    YOXI_ENTRY(YoxiPlayerDestroy)(p);
}

}  // namespace
