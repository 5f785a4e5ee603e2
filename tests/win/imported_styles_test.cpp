// A movie of three styled text fields (red 40 pixels left-aligned, green 30
// centred and wrapping, blue 20 right-aligned, each 320 pixels wide),
// imported by the host build's yoxi_import and drawn by the real DLL at its
// stage size: each field's text shows in its colour and alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "reference_gdraw.h"
#include "truetype_font_provider.h"
#include "win_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 400, kHeight = 300;

struct Box {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;  // inclusive
    int count = 0;
};

TEST(ImportedStyles, EachFieldInItsColourAndAlignment) {
    // The game directory the host build imported (build/host/test-data).
    std::error_code error;
    const fs::path game(wintest::scratchDir());
    std::string imported = YOXI_STYLED_FIELDS_GAME;
    std::replace(imported.begin(), imported.end(), '/', '\\');
    for (const char* part : {"uiassets", "movies"}) {
        fs::copy(fs::path(imported) / part, game / part,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        if (error) break;
    }
    ASSERT_FALSE(error) << error.message() << ": build the host tree first, it imports the movie";
    const std::string movie = wintest::readFileBytes((game / "movies/StyledFields.swf").wstring());
    ASSERT_FALSE(movie.empty());

    refhost::Device device;
    refhost::RenderTarget target;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(target.create(device.device, kWidth, kHeight));
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    YOXI_ENTRY(YoxiSetGDraw)(gdraw.table());
    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    const BitmapFontProvider provider = font.provider();
    YOXI_ENTRY(YoxiFontInstallBitmapUTF8)(&provider, "Galvorine_11", -1, 0);

    unsigned char setup[128] = {};
    const char* hint = "movies/StyledFields.swf";
    std::memcpy(setup + YOXI_PLAYER_SETUP_HINT_OFFSET, &hint, sizeof hint);
    wintest::LogTail log;
    YoxiPlayer* player = YOXI_ENTRY(YoxiPlayerCreateFromMemory)(
        movie.data(), static_cast<std::uint32_t>(movie.size()), setup);
    ASSERT_NE(player, nullptr);
    EXPECT_NE(log.bytes().find("bundle loaded: StyledFields (3 nodes)"), std::string::npos)
        << log.bytes();
    YOXI_ENTRY(YoxiPlayerSetDisplaySize)(player, kWidth, kHeight);  // the stage's size
    target.bind(device.context);
    target.clear(device.context, 1, 1, 1, 1);  // the fields' own backgrounds are white
    YOXI_ENTRY(YoxiPlayerDraw)(player);
    const std::vector<std::uint8_t> px = target.readBack(device.device, device.context);
    YOXI_ENTRY(YoxiPlayerDestroy)(player);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    gdraw.releaseTextures();

    // Strong pixels of one primary colour over white: that channel high, the
    // other two low.
    const auto where = [&](int channel) {
        Box b;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
                bool match = p[channel] > 150;
                for (int c = 0; c < 3; ++c) match = match && (c == channel || p[c] < 90);
                if (!match) continue;
                ++b.count;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
        return b;
    };
    // Each field's text area: 2 pixels in from its 320-pixel bounds at x 40.
    const int areaLeft = 42, areaRight = 357, areaCentre = (areaLeft + areaRight) / 2;

    const Box red = where(0);  // "Red left", 40 pixels, at y 20
    ASSERT_GT(red.count, 100);
    EXPECT_LE(red.left, areaLeft + 5);
    EXPECT_LT(red.right, areaCentre + 20);
    EXPECT_GE(red.top, 22);
    EXPECT_LE(red.bottom, 80);
    EXPECT_GT(red.bottom - red.top, 20);  // capitals of 40-pixel text, about 29 high

    const Box green = where(1);  // centred, wrapped on two lines, 30 pixels, at y 100
    ASSERT_GT(green.count, 100);
    EXPECT_NEAR((green.left + green.right) / 2, areaCentre, 8);
    EXPECT_GE(green.left, areaLeft);
    EXPECT_LE(green.right, areaRight);
    EXPECT_GE(green.top, 102);
    EXPECT_GT(green.bottom - green.top, 40);  // more than one line of 30
    EXPECT_LE(green.bottom, 180);

    const Box blue = where(2);  // "Blue right", 20 pixels, at y 220
    ASSERT_GT(blue.count, 50);
    EXPECT_GE(blue.right, areaRight - 5);
    EXPECT_LE(blue.right, areaRight);
    EXPECT_GT(blue.left, areaCentre);
    EXPECT_GE(blue.top, 222);
    EXPECT_LE(blue.bottom, 260);
    EXPECT_LT(blue.bottom - blue.top, 20);  // 20-pixel text
}

}  // namespace
