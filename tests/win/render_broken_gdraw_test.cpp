// GDraw tables whose slots are missing or fail, through the real DLL: the
// pipeline is never made and nothing is drawn. A program of its own, since
// the white texture the pipeline is made on is, once failed, never remade
// in the process.
#include <gtest/gtest.h>

#include <cstring>

#include "reference_gdraw.h"
#include "win_test_support.h"

namespace {

YoxiPlayer* makePlayer() {
    unsigned char setup[96] = {};
    const char* hint = "ui/menu.swf";
    std::memcpy(setup + 56, &hint, sizeof hint);
    return YOXI_ENTRY(YoxiPlayerCreateFromMemory)("FWS", 3, setup);
}

TEST(DrawThroughDll, BrokenTablesDrawNothing) {
    YoxiPlayer* player = makePlayer();
    void* emptyTable[12] = {};
    wintest::LogTail log;
    YOXI_ENTRY(YoxiSetGDraw)(reinterpret_cast<YoxiGDraw*>(emptyTable));
    YOXI_ENTRY(YoxiPlayerDraw)(player);

    refhost::Device device;
    ASSERT_TRUE(device.create());
    refhost::ReferenceGDraw failing(device.device, device.context);
    failing.failOpen = true;
    YOXI_ENTRY(YoxiSetGDraw)(failing.table());
    YOXI_ENTRY(YoxiPlayerDraw)(player);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    YOXI_ENTRY(YoxiPlayerDraw)(player);
    YOXI_ENTRY(YoxiPlayerDestroy)(player);
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("raw: pipeline"), std::string::npos) << line;
        EXPECT_EQ(line.find("draw#"), std::string::npos) << line;
    }
}

}  // namespace
