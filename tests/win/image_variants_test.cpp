// Denser image variants through the real DLL: on a display twice the
// stage's size, a node whose image has an "@2x" variant is drawn from it, at
// the 1x image's on-screen size; one scaled again by its node takes the
// variant that covers its whole scale; an image without variants is drawn
// as before.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png_writer.h"
#include "reference_gdraw.h"
#include "win_test_support.h"

namespace {

void writeImage(const std::string& path, int side, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < side * side; ++i) px.insert(px.end(), {r, g, b, 255});
    ASSERT_TRUE(pngwriter::writePng(path, side, side, px)) << path;
}

int countLinesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

TEST(ImageVariantsThroughDll, A2xDisplayDrawsThe2xVariantAtThe1xSize) {
    CreateDirectoryA("uiassets", nullptr);
    CreateDirectoryA("uiassets/scenes", nullptr);
    CreateDirectoryA("uiassets/scenes/V", nullptr);
    // A 64 x 64 stage; the movie is the 9 bytes "123456789".
    wintest::writeFileBytes(wintest::scratchDir() + L"uiassets\\scenes.tsv",
                            "V\t9\tcbf43926\t64\t64\t30\t\r\n");
    const std::string dir = "uiassets/scenes/V/";
    writeImage(dir + "sharp.png", 8, 255, 0, 0);      // 1x red
    writeImage(dir + "sharp@2x.png", 16, 0, 255, 0);  // 2x green
    writeImage(dir + "plain.png", 8, 255, 255, 255);  // no variants: white
    writeImage(dir + "big.png", 4, 255, 0, 0);        // 1x red
    writeImage(dir + "big@2x.png", 8, 0, 255, 0);     // 2x green
    writeImage(dir + "big@4x.png", 16, 255, 255, 0);  // 4x yellow
    wintest::writeFileBytes(wintest::scratchDir() + L"uiassets\\scenes\\V.scene",
                            "N\t0\t-\t-\tsharp\tuiassets/scenes/V/sharp.png\t1\t8\t8\t1\t1\r\n"
                            "N\t0\t-\t-\tplain\tuiassets/scenes/V/plain.png\t1\t24\t8\t1\t1\r\n"
                            "N\t0\t-\t-\tbig\tuiassets/scenes/V/big.png\t1\t8\t32\t2\t2\r\n");

    refhost::Device device;
    ASSERT_TRUE(device.create());
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 128, 128));
    wintest::LogTail log;
    unsigned char setup[64] = {};
    YoxiPlayer* player = YOXI_ENTRY(YoxiPlayerCreateFromMemory)("123456789", 9, setup);
    ASSERT_NE(player, nullptr);
    YOXI_ENTRY(YoxiPlayerSetDisplaySize)(player, 128, 128);  // twice the stage
    YOXI_ENTRY(YoxiSetGDraw)(gdraw.table());
    target.bind(device.context);
    target.clear(device.context, 0, 0, 1, 1);
    YOXI_ENTRY(YoxiPlayerDraw)(player);
    YOXI_ENTRY(YoxiPlayerDraw)(player);
    YOXI_ENTRY(YoxiPlayerDestroy)(player);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    const std::vector<std::string> lines = log.lines();
    const std::vector<std::uint8_t> px = target.readBack(device.device, device.context);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * 128 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255},
        yellow{255, 255, 0};

    // Each node's 1x box on the display (stage position and size times 2,
    // times the node's own scale): every pixel of it in the chosen variant's
    // colour, the pixels around it the clear colour.
    struct Box {
        const char* name;
        int x, y, side;
        std::vector<int> colour;
    };
    const Box boxes[] = {
        {"sharp (2x display, @2x)", 16, 16, 16, green},
        {"plain (no variants)", 48, 16, 16, white},
        {"big (scale 4, @4x)", 16, 64, 16, yellow},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        int wrong = 0;
        for (int y = b.y; y < b.y + b.side; ++y) {
            for (int x = b.x; x < b.x + b.side; ++x) wrong += at(x, y) != b.colour;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(at(b.x - 1, b.y + b.side / 2), blue);
        EXPECT_EQ(at(b.x + b.side, b.y + b.side / 2), blue);
        EXPECT_EQ(at(b.x + b.side / 2, b.y - 1), blue);
        EXPECT_EQ(at(b.x + b.side / 2, b.y + b.side), blue);
    }
    EXPECT_NE(at(20, 20), red);
    // Only the variants drawn are loaded, each once over both draws.
    EXPECT_EQ(countLinesStarting(lines, "texture upload " + dir + "sharp@2x.png: 16x16"), 1)
        << log.bytes();
    EXPECT_EQ(countLinesStarting(lines, "texture upload " + dir + "big@4x.png: 16x16"), 1);
    EXPECT_EQ(countLinesStarting(lines, "texture upload " + dir + "sharp.png"), 0);
    EXPECT_EQ(countLinesStarting(lines, "texture upload " + dir + "big.png"), 0);
    EXPECT_EQ(countLinesStarting(lines, "texture upload " + dir + "big@2x.png"), 0);
}

}  // namespace
