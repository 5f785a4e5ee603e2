// The inert entry points through the real DLL, found with GetProcAddress as a
// game finds them. The names and their kinds come from the export lists
// (export_kinds.inc), so every inert name, the deployer's tool-attach names
// included, is called here without being named by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "win_test_support.h"
#include "yoxi_tool_exports.h"

namespace {

enum class Kind { working, none, zero, fixed };

struct Entry {
    const char* name;
    Kind kind;
};

#define YOXI_EXPORT_KIND(name, kind) {#name, Kind::kind},
const Entry kEntries[] = {
#include "export_kinds.inc"
};
#undef YOXI_EXPORT_KIND

std::vector<const char*> namesOf(Kind kind) {
    std::vector<const char*> out;
    for (const Entry& e : kEntries)
        if (e.kind == kind) out.push_back(e.name);
    return out;
}

// A block of memory that an entry point is given a pointer into. Everything
// outside the bytes it may write must keep its pattern.
struct GuardBlock {
    static constexpr unsigned char kPattern = 0xA5;
    unsigned char bytes[64];
    GuardBlock() { std::memset(bytes, kPattern, sizeof bytes); }
    void* at(std::size_t offset) { return bytes + offset; }
    // True when every byte outside [from, to) still has the pattern.
    bool intactOutside(std::size_t from = 0, std::size_t to = 0) const {
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            if ((i < from || i >= to) && bytes[i] != kPattern) return false;
        return true;
    }
};

// A game callback handed to the library as an argument: inert entry points
// must never call it.
int g_trapCalls = 0;
void trapCallback() { ++g_trapCalls; }
void* trapAddress() { return reinterpret_cast<void*>(&trapCallback); }

// Calls an entry point with the argument shapes a game might use: none,
// null pointers, arbitrary integers, floating-point values (in the vector
// registers), pointers to guarded memory and to a game callback, and more
// arguments than fit in registers. Returns the full 64-bit result register of
// each call (meaningful only for entry points with a result).
std::vector<uint64_t> callWithEveryShape(FARPROC proc, void* player, GuardBlock& guard) {
    void* f = reinterpret_cast<void*>(proc);
    std::vector<uint64_t> results;
    results.push_back(reinterpret_cast<uint64_t (*)()>(f)());
    results.push_back(reinterpret_cast<uint64_t (*)(void*, void*, void*, void*, void*, void*)>(f)(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    results.push_back(
        reinterpret_cast<uint64_t (*)(int64_t, int64_t, int32_t, int32_t, uint64_t, int64_t)>(f)(
            -1, std::numeric_limits<int64_t>::min(), 0x7fffffff, -123456, 0xdeadbeefcafef00dull,
            42));
    results.push_back(reinterpret_cast<uint64_t (*)(double, float, double, float, double, float)>(
        f)(1e308, std::numeric_limits<float>::quiet_NaN(), -0.0,
           std::numeric_limits<float>::infinity(), -2.5, 1e-30f));
    results.push_back(reinterpret_cast<uint64_t (*)(void*, void*, void*, void*, void*, void*)>(f)(
        player, guard.at(0), guard.at(8), trapAddress(), guard.at(16), guard.at(32)));
    results.push_back(reinterpret_cast<uint64_t (*)(void*, void*, int32_t, float, double, void*,
                                                    int64_t, void*, float, int32_t)>(f)(
        player, guard.at(40), 7, 0.5f, -1e10, trapAddress(), -9, guard.at(48), 3.25f, 1));
    return results;
}

PlayerProperties propertiesOf(YoxiPlayer* player) {
    return *YOXI_ENTRY(YoxiPlayerProperties)(player);
}

bool sameBytes(const PlayerProperties& a, const PlayerProperties& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int g_warnings = 0;
void* g_warningUserData = nullptr;
void countingWarningCallback(void* userData, void*, int32_t, const char*) {
    ++g_warnings;
    g_warningUserData = userData;
}

// A player with a stage size and frame rate of its own, whose state the
// inert entry points must leave as it is.
class InertExports : public ::testing::Test {
protected:
    void SetUp() override {
        player_ = YOXI_ENTRY(YoxiPlayerCreateFromMemory)("FWS", 3, nullptr);
        ASSERT_NE(player_, nullptr);
        YOXI_ENTRY(YoxiPlayerSetStageSize)(player_, 1234, 567);
        YOXI_ENTRY(YoxiPlayerSetFrameRate)(player_, 48.0f);
        YOXI_ENTRY(YoxiPlayerSetUserdata)(player_, &userdata_);
        before_ = propertiesOf(player_);
        g_trapCalls = 0;
    }
    void TearDown() override { YOXI_ENTRY(YoxiPlayerDestroy)(player_); }

    void expectPlayerUnchanged() {
        EXPECT_EQ(YOXI_ENTRY(YoxiPlayerGetValid)(player_), 1);
        EXPECT_TRUE(sameBytes(propertiesOf(player_), before_));
        EXPECT_EQ(YOXI_ENTRY(YoxiPlayerGetUserdata)(player_), &userdata_);
    }

    YoxiPlayer* player_ = nullptr;
    int userdata_ = 0;
    PlayerProperties before_{};
};

TEST_F(InertExports, NoEffectEntryPointsTouchNothingForAnyArguments) {
    YOXI_ENTRY(YoxiSetWarningCallback)(&countingWarningCallback, &userdata_);
    wintest::LogTail log;
    ASSERT_FALSE(namesOf(Kind::none).empty());
    for (const char* name : namesOf(Kind::none)) {
        SCOPED_TRACE(name);
        FARPROC proc = wintest::entryPoint(name);
        ASSERT_NE(proc, nullptr);
        GuardBlock guard;
        callWithEveryShape(proc, player_, guard);
        EXPECT_TRUE(guard.intactOutside());
    }
    EXPECT_EQ(g_trapCalls, 0);
    EXPECT_EQ(log.bytes(), "");
    expectPlayerUnchanged();
    // The installed warning callback is still the one the game installed.
    g_warnings = 0;
    YOXI_ENTRY(YoxiGDrawSendWarning)(nullptr, "after the inert calls");
    EXPECT_EQ(g_warnings, 1);
    EXPECT_EQ(g_warningUserData, &userdata_);
    YOXI_ENTRY(YoxiSetWarningCallback)(nullptr, nullptr);
}

TEST_F(InertExports, ZeroEntryPointsReturnAFull64BitZeroForAnyArguments) {
    wintest::LogTail log;
    ASSERT_FALSE(namesOf(Kind::zero).empty());
    for (const char* name : namesOf(Kind::zero)) {
        SCOPED_TRACE(name);
        FARPROC proc = wintest::entryPoint(name);
        ASSERT_NE(proc, nullptr);
        GuardBlock guard;
        const std::vector<uint64_t> results = callWithEveryShape(proc, player_, guard);
        for (std::size_t i = 0; i < results.size(); ++i)
            EXPECT_EQ(results[i], 0u) << "argument shape " << i;
        EXPECT_TRUE(guard.intactOutside());
    }
    EXPECT_EQ(g_trapCalls, 0);
    EXPECT_EQ(log.bytes(), "");
    expectPlayerUnchanged();
}

TEST_F(InertExports, MaxBufferTimeAnswersOne) {
    wintest::LogTail log;
    FARPROC proc = wintest::entryPoint("YoxiAudioSetMaxBufferTime");
    ASSERT_NE(proc, nullptr);
    GuardBlock guard;
    for (uint64_t result : callWithEveryShape(proc, player_, guard))
        EXPECT_EQ(static_cast<int32_t>(result), 1);
    EXPECT_EQ(YOXI_ENTRY(YoxiAudioSetMaxBufferTime)(), 1);
    EXPECT_TRUE(guard.intactOutside());
    EXPECT_EQ(g_trapCalls, 0);
    EXPECT_EQ(log.bytes(), "");
    expectPlayerUnchanged();
}

TEST_F(InertExports, InstallResourceFileWritesOneOnlyThroughItsFourthArgument) {
    wintest::LogTail log;
    auto install = YOXI_ENTRY(YoxiGenericInstallResourceFile);
    ASSERT_NE(install, nullptr);
    // The unread arguments as pointers into guarded memory: nothing there changes.
    {
        GuardBlock guard;
        install(guard.at(0), guard.at(8), guard.at(16), reinterpret_cast<int32_t*>(guard.at(30)));
        int32_t written;
        std::memcpy(&written, guard.at(30), 4);
        EXPECT_EQ(written, 1);
        EXPECT_TRUE(guard.intactOutside(30, 34));
    }
    // A null fourth argument: nothing is written anywhere, nothing fails.
    {
        GuardBlock guard;
        install(guard.at(0), guard.at(8), guard.at(16), nullptr);
        install(nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(guard.intactOutside());
    }
    // Arbitrary integers in the unread arguments.
    {
        GuardBlock guard;
        using Shape = void (*)(int64_t, uint64_t, int32_t, int32_t*);
        reinterpret_cast<Shape>(reinterpret_cast<void*>(install))(
            -1, 0xdeadbeefull, 77, reinterpret_cast<int32_t*>(guard.at(4)));
        int32_t written;
        std::memcpy(&written, guard.at(4), 4);
        EXPECT_EQ(written, 1);
        EXPECT_TRUE(guard.intactOutside(4, 8));
    }
    EXPECT_EQ(log.bytes(), "");
    expectPlayerUnchanged();
}

TEST_F(InertExports, QueryGCSizesClearsExactly32Bytes) {
    wintest::LogTail log;
    auto query = YOXI_ENTRY(YoxiPlayerQueryGCSizes);
    ASSERT_NE(query, nullptr);
    for (YoxiPlayer* player : {player_, static_cast<YoxiPlayer*>(nullptr),
                               reinterpret_cast<YoxiPlayer*>(uintptr_t{0xdeadbeef})}) {
        GuardBlock guard;
        query(player, guard.at(16));
        for (std::size_t i = 16; i < 48; ++i) EXPECT_EQ(guard.bytes[i], 0) << "byte " << i;
        EXPECT_TRUE(guard.intactOutside(16, 48));
    }
    {
        // A null record: nothing written, not even through the player argument.
        GuardBlock guard;
        query(static_cast<YoxiPlayer*>(guard.at(0)), nullptr);
        EXPECT_TRUE(guard.intactOutside());
    }
    EXPECT_EQ(log.bytes(), "");
    expectPlayerUnchanged();
}

// Calls an entry point whose out-pointers follow one unread first argument,
// with each combination of null and non-null out-pointers.
template <class Call>
void expectZeroWrittenThroughNonNullPointers(int pointerCount, Call call) {
    for (int mask = 0; mask < (1 << pointerCount); ++mask) {
        SCOPED_TRACE("non-null mask " + std::to_string(mask));
        GuardBlock guard;
        int32_t* out[3] = {nullptr, nullptr, nullptr};
        for (int k = 0; k < pointerCount; ++k)
            if (mask & (1 << k)) out[k] = reinterpret_cast<int32_t*>(guard.at(8 + 12 * k));
        call(guard.at(0), out[0], out[1], out[2]);
        // Exactly the 4 bytes behind each non-null pointer became 0.
        GuardBlock expected;
        for (int k = 0; k < pointerCount; ++k)
            if (mask & (1 << k)) std::memset(expected.at(8 + 12 * k), 0, 4);
        EXPECT_EQ(std::memcmp(guard.bytes, expected.bytes, sizeof guard.bytes), 0);
    }
}

TEST_F(InertExports, TextExtentsWriteZeroOnlyThroughNonNullPointers) {
    wintest::LogTail log;
    auto extents = YOXI_ENTRY(YoxiIMEGetTextExtents);
    ASSERT_NE(extents, nullptr);
    expectZeroWrittenThroughNonNullPointers(
        2, [&](void* unread, int32_t* a, int32_t* b, int32_t*) { extents(unread, a, b); });
    EXPECT_EQ(log.bytes(), "");
    expectPlayerUnchanged();
}

TEST_F(InertExports, CandidatePositionWritesZeroOnlyThroughNonNullPointers) {
    wintest::LogTail log;
    auto position = YOXI_ENTRY(YoxiIMEWin32GetCandidatePosition);
    ASSERT_NE(position, nullptr);
    expectZeroWrittenThroughNonNullPointers(
        3, [&](void* unread, int32_t* a, int32_t* b, int32_t* c) { position(unread, a, b, c); });
    // An arbitrary integer as the unread first argument.
    int32_t x = 5, y = 6, h = 7;
    using Shape = void (*)(int64_t, int32_t*, int32_t*, int32_t*);
    reinterpret_cast<Shape>(reinterpret_cast<void*>(position))(-77, &x, &y, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(log.bytes(), "");
    expectPlayerUnchanged();
}

TEST_F(InertExports, ShutdownChangesNothingThatFollows) {
    YOXI_ENTRY(YoxiSetWarningCallback)(&countingWarningCallback, &userdata_);
    {
        wintest::LogTail log;
        YOXI_ENTRY(YoxiShutdown)();
        YOXI_ENTRY(YoxiShutdown)();
        EXPECT_EQ(log.bytes(), "");
    }
    // The player made before lives on and works.
    expectPlayerUnchanged();
    YOXI_ENTRY(YoxiPlayerSetStageSize)(player_, 800, 600);
    EXPECT_EQ(propertiesOf(player_).stageWidth, 800);
    EXPECT_EQ(propertiesOf(player_).stageHeight, 600);

    // A new player works as before.
    YoxiPlayer* fresh = YOXI_ENTRY(YoxiPlayerCreateFromMemory)("FWS", 3, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, player_);
    YOXI_ENTRY(YoxiPlayerSetStageSize)(fresh, 320, 240);
    EXPECT_EQ(propertiesOf(fresh).stageWidth, 320);
    EXPECT_EQ(propertiesOf(fresh).stageHeight, 240);
    YOXI_ENTRY(YoxiPlayerDestroy)(fresh);
    EXPECT_EQ(YOXI_ENTRY(YoxiPlayerGetValid)(fresh), 0);

    // The installed callback and the log are still there.
    wintest::LogTail log;
    g_warnings = 0;
    YOXI_ENTRY(YoxiGDrawSendWarning)(nullptr, "still %s", "here");
    EXPECT_EQ(g_warnings, 1);
    EXPECT_EQ(g_warningUserData, &userdata_);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"GDrawWarning: still here"});
    YOXI_ENTRY(YoxiSetWarningCallback)(nullptr, nullptr);
}

}  // namespace
