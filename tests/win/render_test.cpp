// The renderer through the real DLL, as a game drives it: font entry points,
// GDraw tables that fail, and a draw on a real Direct3D 11 device that needs
// the DLL's D3DCompile import to work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "reference_gdraw.h"
#include "truetype_font_provider.h"
#include "win_test_support.h"

namespace {

// Compares whole lines, for messages whose full text is known.
bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& l : lines)
        if (l == wanted) return true;
    return false;
}

// For lines that go on with something that changes from run to run, such as an address. A line
// shorter than the prefix simply does not match.
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

TEST(FontsThroughDll, TruetypeAndIndirectEntryPointsRecordAndLog) {
    wintest::LogTail log;
    // Four zero bytes and no font at all: the installs are logged all the same.
    static const char data[4] = {};
    // A length of -1 reads the name up to its terminator, and 4 in the next call cuts "Headline"
    // to "Head". The null name after that adds no line.
    YOXI_ENTRY(YoxiFontInstallTruetypeUTF8)(data, 0, "Body Font", -1, 0);
    YOXI_ENTRY(YoxiFontInstallTruetypeUTF8)(data, 0, "Headline", 4, 0);
    YOXI_ENTRY(YoxiFontInstallTruetypeUTF8)(data, 0, nullptr, 5, 0);
    // The zero before 'x' ends the name even though a length of 5 is given, so the log shows three
    // characters, with 0xE9 as the UTF-8 bytes C3 A9.
    const uint16_t wide[] = {'W', 0xE9, 'd', 0, 'x'};
    YOXI_ENTRY(YoxiFontInstallTruetypeUTF16)(data, 1, wide, 5, 0);
    // A zero length gives an empty name, and so does the null UTF-16 name that follows; unlike the
    // null UTF-8 name, both are logged.
    YOXI_ENTRY(YoxiFontInstallTruetypeUTF16)(data, 1, wide, 0, 0);
    YOXI_ENTRY(YoxiFontInstallTruetypeUTF16)(data, 1, nullptr, 3, 0);
    // The three indirect calls add nothing to the log, with or without null names.
    YOXI_ENTRY(YoxiFontSetIndirectUTF8)("$Body", -1, 0, "Body Font", -1);
    YOXI_ENTRY(YoxiFontSetIndirectUTF8)(nullptr, -1, 0, "Body Font", -1);
    YOXI_ENTRY(YoxiFontSetIndirectUTF16)(wide, 2, 0, nullptr, 0);
    // The literal is split before the "d" because a hex escape takes in every hex digit that
    // follows it.
    const std::vector<std::string> expected = {"FontInstall Body Font", "FontInstall Head",
                                               "FontInstall W\xC3\xA9"
                                               "d",
                                               "FontInstall ", "FontInstall "};
    EXPECT_EQ(log.lines(), expected);
}

TEST(FontsThroughDll, BitmapProviderIsCapturedByRank) {
    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    const BitmapFontProvider provider = font.provider();
    wintest::LogTail log;
    // Four installs leave two lines: the null provider is passed over, and the Unicode font does
    // not displace Galvorine_7, but Galvorine_11 does.
    YOXI_ENTRY(YoxiFontInstallBitmapUTF8)(nullptr, "Galvorine_11", -1, 0);
    YOXI_ENTRY(YoxiFontInstallBitmapUTF8)(&provider, "Galvorine_7", -1, 0);
    YOXI_ENTRY(YoxiFontInstallBitmapUTF8)(&provider, "Galvorine_Unicode_Bitmap", -1, 0);
    // A length of 3 would cut the name to "Gal" if it were used; the log shows the full name.
    YOXI_ENTRY(YoxiFontInstallBitmapUTF8)(&provider, "Galvorine_11", 3, 0);  // length not read
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("text: captured bitmap font provider 'Galvorine_7' (", 0), 0u);
    EXPECT_NE(lines[0].find("glyphs, rank 2, ascent 0.80)"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("text: captured bitmap font provider 'Galvorine_11' (", 0), 0u);
}

// The name hint is a pointer stored at byte 56 of an otherwise zero setup block, and it comes back
// in the draw log line. It points to a string literal, so it outlives this function. The movie
// data is just the three signature bytes.
YoxiPlayer* makePlayer() {
    unsigned char setup[96] = {};
    const char* hint = "ui/menu.swf";
    std::memcpy(setup + 56, &hint, sizeof hint);
    return YOXI_ENTRY(YoxiPlayerCreateFromMemory)("FWS", 3, setup);
}

TEST(DrawThroughDll, DrawsIntoTheGamesTargetOnItsDevice) {
    refhost::Device device;
    ASSERT_TRUE(device.create());
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 640, 480));
    // Set before the player is made and left set for the rest of the process.
    _putenv("YOXI_SHIM_DEBUGQUAD=1");

    YoxiPlayer* player = makePlayer();
    // Smaller than the target in both directions, so that centring moves the picture both ways.
    YOXI_ENTRY(YoxiPlayerSetDisplaySize)(player, 600, 400);
    YOXI_ENTRY(YoxiSetGDraw)(gdraw.table());
    target.bind(device.context);
    target.clear(device.context, 0, 0, 1, 1);
    wintest::LogTail log;
    YOXI_ENTRY(YoxiPlayerDraw)(player);
    YOXI_ENTRY(YoxiPlayerDestroy)(player);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);

    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(hasLineStarting(lines, "raw: pipeline init OK (dev="));
    // The debug quad is not counted, so an empty scene still reports 0 quads.
    EXPECT_TRUE(hasLine(lines, "draw#1 ui/menu.swf: 0 quads (display 600x400)"));
    // The debug quad (100, 100, 400 x 400) in a 600 x 400 display centred in
    // a 640 x 480 target: offset (20, 40).
    const std::vector<std::uint8_t> px = target.readBack(device.device, device.context);
    auto at = [&](int x, int y) { return px.data() + (static_cast<std::size_t>(y) * 640 + x) * 4; };
    // Across, the quad covers 120 to 519. Down, it would run from 140 to 539, but the target ends
    // at row 479, so the second point checked is its last visible corner. The neighbours at 119
    // and 139 stay blue.
    EXPECT_EQ(at(120, 140)[0], 255);
    EXPECT_EQ(at(120, 140)[2], 0);
    EXPECT_EQ(at(519, 479)[0], 255);
    EXPECT_EQ(at(119, 140)[0], 0);
    EXPECT_EQ(at(120, 139)[2], 255);
}

}  // namespace

namespace {

// The reference GDraw's draw_mesh, which the RmlUi presentation draws through:
// an indexed mesh in target pixels, in one colour, textured or not, with the
// scissor region when the flags ask for it.
TEST(ReferenceGDraw, DrawMeshDrawsTheIndexedMesh) {
    refhost::Device device;
    ASSERT_TRUE(device.create());
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 64, 64));
    target.bind(device.context);
    target.clear(device.context, 0, 0, 0, 1);

    // Four vertices of x, y, u, v: a square over pixels 8 to 23. The indices make two triangles
    // that share the diagonal from vertex 1 to vertex 2.
    const float vertices[] = {8, 8, 0, 0, 24, 8, 1, 0, 8, 24, 0, 1, 24, 24, 1, 1};
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    // The three records are raw bytes filled at fixed offsets, and memcpy avoids alignment trouble
    // when storing wider values in them.
    unsigned char state[240] = {};
    unsigned char buffers[48] = {};
    unsigned char report[48] = {};
    const int32_t flags = 4;
    std::memcpy(state + 4, &flags, 4);
    state[12] = 1;
    // Premultiplied: half green at alpha 0.5 over black reads back as about 128.
    const float colour[4] = {0, 0.5f, 0, 0.5f};
    std::memcpy(state + 72, colour, 16);
    const void* vp = vertices;
    const void* ip = indices;
    const int32_t counts[3] = {4, 6, 2};
    // Both pointers take 8 bytes, so this layout assumes a 64-bit build; the vertex and index
    // counts follow at byte 16.
    std::memcpy(buffers, &vp, 8);
    std::memcpy(buffers + 8, &ip, 8);
    std::memcpy(buffers + 16, counts, 12);
    auto drawMesh = reinterpret_cast<YoxiGDrawDrawMeshFn>(
        reinterpret_cast<void**>(gdraw.table())[YOXI_GDRAW_SLOT_DRAW_MESH]);
    drawMesh(state, buffers, nullptr, report);

    // The same square again, scissored to its left half, in opaque red.
    const int32_t scissorFlags = 12;
    // 12 keeps the 4 of the first draw and adds 8, and with it the region at byte 88 takes effect.
    // The mesh buffers are used again unchanged.
    std::memcpy(state + 4, &scissorFlags, 4);
    const float red[4] = {1, 0, 0, 1};
    std::memcpy(state + 72, red, 16);
    const int32_t region[4] = {0, 0, 16, 64};
    std::memcpy(state + 88, region, 16);
    drawMesh(state, buffers, nullptr, report);
    EXPECT_EQ(gdraw.meshesDrawn, 2);

    const std::vector<std::uint8_t> px = target.readBack(device.device, device.context);
    auto at = [&](int x, int y) { return px.data() + (static_cast<std::size_t>(y) * 64 + x) * 4; };
    // The region ends at x = 16, so opaque red replaces the green at 12, while 20 keeps the colour
    // of the first draw.
    EXPECT_EQ(at(12, 12)[0], 255);  // scissored red half
    EXPECT_EQ(at(12, 12)[1], 0);
    EXPECT_NEAR(at(20, 20)[1], 128, 2);  // half-transparent green over black
    EXPECT_EQ(at(20, 20)[0], 0);
    EXPECT_EQ(at(30, 30)[1], 0);  // outside the mesh
}

}  // namespace
