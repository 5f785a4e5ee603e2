// YOXI_SHIM_RML through the real DLL, which is built without RmlUi: the
// switch is read once, at the first identified player, says in one line that
// the backend is not in this build, and every player keeps drawing with the
// direct renderer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference_gdraw.h"
#include "win_test_support.h"

namespace {

int countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

YoxiPlayer* create(const void* movie, uint32_t size) {
    unsigned char setup[64] = {};
    const char* hint = "ui/menu.swf";
    std::memcpy(setup + 56, &hint, sizeof hint);
    return YOXI_ENTRY(YoxiPlayerCreateFromMemory)(movie, size, setup);
}

TEST(RmlSwitchThroughDll, OnWithoutRmlUiLogsOnceAndKeepsTheDirectRenderer) {
    const std::wstring dir = wintest::scratchDir();
    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets\\scenes").c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv",
                            "Menu\t9\tcbf43926\t800\t600\t30\tmenu\r\n");
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\Menu.scene",
                            "N\t0\t-\t-\tPlay\t-\t1\t10\t20\t1\t1\r\n");
    _putenv("YOXI_SHIM_RML=1");

    wintest::LogTail log;
    YoxiPlayer* unknown = create("FWS", 3);  // an unidentified movie does not read the switch
    EXPECT_EQ(countStarting(log.lines(), "rml: "), 0);
    YoxiPlayer* first = create("123456789", 9);
    YoxiPlayer* second = create("123456789", 9);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(countStarting(lines, "rml: "), 1);
    for (const auto& l : lines) {
        if (l.compare(0, 5, "rml: ") == 0) {
            EXPECT_EQ(l,
                      "rml: RmlUi backend not in this build (YOXI_SHIM_RML=1 ignored, drawing "
                      "with the direct renderer)");
        }
    }

    // Drawing goes on with the library's own pipeline.
    refhost::Device device;
    ASSERT_TRUE(device.create());
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 320, 240));
    target.bind(device.context);
    YOXI_ENTRY(YoxiSetGDraw)(gdraw.table());
    wintest::LogTail draws;
    YOXI_ENTRY(YoxiPlayerSetDisplaySize)(first, 320, 240);
    YOXI_ENTRY(YoxiPlayerDraw)(first);
    EXPECT_EQ(countStarting(draws.lines(), "draw#1 Menu: 0 quads (display 320x240)"), 1);
    EXPECT_EQ(gdraw.meshesDrawn, 0);

    for (YoxiPlayer* p : {unknown, first, second}) YOXI_ENTRY(YoxiPlayerDestroy)(p);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    EXPECT_EQ(countStarting(log.lines(), "rml: "), 1);
}

}  // namespace
