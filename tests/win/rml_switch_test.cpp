// YOXI_SHIM_RML through the real DLL: the switch is read once, at the first
// identified player, and says in its log lines what the build can do. A DLL
// built without RmlUi says that the backend is not in this build, and every
// player keeps drawing with the direct renderer. A DLL built with RmlUi
// (YOXI_DLL_HAS_RMLUI) brings RmlUi up, gives each player a document and
// draws it through the game's GDraw table; the scene font is any TrueType
// file copied to the scene font's path, whatever family it declares.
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

TEST(RmlSwitchThroughDll, OnLogsOnceAndDrawsWithWhatTheBuildHas) {
    const std::wstring dir = wintest::scratchDir();
    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets\\scenes").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets\\font").c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv",
                            "Menu\t9\tcbf43926\t800\t600\t30\tmenu\r\n");
    // One node, "Play"; with RmlUi it has a label for the document to show.
    std::string scene = "N\t0\t-\t-\tPlay\t-\t1\t10\t20\t1\t1\r\n";
    if (YOXI_DLL_HAS_RMLUI) scene += "T\tPlay\tPlay\r\n";
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\Menu.scene", scene);
    // DejaVu Sans, which calls its family "DejaVu Sans", as the scene font.
    const std::string font = wintest::readFileBytes(YOXI_TEST_FONT);
    ASSERT_FALSE(font.empty()) << YOXI_TEST_FONT;
    wintest::writeFileBytes(dir + L"uiassets\\font\\Galvorine.ttf", font);
    _putenv("YOXI_SHIM_RML=1");

    wintest::LogTail log;
    YoxiPlayer* unknown = create("FWS", 3);  // an unidentified movie does not read the switch
    EXPECT_EQ(countStarting(log.lines(), "rml: "), 0);
    YoxiPlayer* first = create("123456789", 9);
    YoxiPlayer* second = create("123456789", 9);
    std::vector<std::string> rmlLines;
    for (const auto& l : log.lines())
        if (l.compare(0, 5, "rml: ") == 0) rmlLines.push_back(l);
#if YOXI_DLL_HAS_RMLUI
    // The font loaded (no FAILED line) and each player got its document.
    ASSERT_EQ(rmlLines.size(), 3u);
    EXPECT_EQ(rmlLines[0], "rml: initialised (RmlUi + FreeType, GDraw backend)");
    EXPECT_EQ(rmlLines[1].rfind("rml: built document for Menu (", 0), 0u) << rmlLines[1];
    EXPECT_EQ(rmlLines[2], rmlLines[1]);
#else
    ASSERT_EQ(rmlLines.size(), 1u);
    EXPECT_EQ(rmlLines[0],
              "rml: RmlUi backend not in this build (YOXI_SHIM_RML=1 ignored, drawing "
              "with the direct renderer)");
#endif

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
    const std::vector<std::string> drawLines = draws.lines();
#if YOXI_DLL_HAS_RMLUI
    // RmlUi draws the label's glyphs as meshes, in the face registered under
    // the document's family: RmlUi says nothing (no missing font face).
    EXPECT_GT(gdraw.meshesDrawn, 0);
    EXPECT_EQ(countStarting(drawLines, "draw#"), 0);
    EXPECT_EQ(countStarting(drawLines, "rml: "), 0) << draws.bytes();
#else
    // Drawing goes on with the library's own pipeline.
    EXPECT_EQ(countStarting(drawLines, "draw#1 Menu: 0 quads (display 320x240)"), 1);
    EXPECT_EQ(gdraw.meshesDrawn, 0);
#endif

    for (YoxiPlayer* p : {unknown, first, second}) YOXI_ENTRY(YoxiPlayerDestroy)(p);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    EXPECT_EQ(countStarting(log.lines(), "rml: "), static_cast<int>(rmlLines.size()));
}

}  // namespace
