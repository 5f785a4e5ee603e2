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

#include "label_frame.h"
#include "win_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 400, kHeight = 300;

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

    wintest::LogTail log;
    const float white[4] = {1, 1, 1, 1};  // the game clears its target to white
    const labelframe::Frame f =
        labelframe::drawMovie(movie, "movies/StyledFields.swf", kWidth, kHeight, white, nullptr,
                              "StyledFields.library.png");  // drawn at the stage's size
    ASSERT_EQ(f.pixels.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    EXPECT_NE(log.bytes().find("bundle loaded: StyledFields (3 nodes)"), std::string::npos)
        << log.bytes();

    // Strong pixels of one primary colour over white: that channel high, the
    // other two low.
    const auto where = [&](int channel) {
        return labelframe::pixelsWhere(f, [channel](const std::uint8_t* p) {
            bool match = p[channel] > 150;
            for (int c = 0; c < 3; ++c) match = match && (c == channel || p[c] < 90);
            return match;
        });
    };
    // Each field's text area: 2 pixels in from its 320-pixel bounds at x 40.
    const int areaLeft = 42, areaRight = 357, areaCentre = (areaLeft + areaRight) / 2;

    const labelframe::Box red = where(0);  // "Red left", 40 pixels, at y 20
    ASSERT_GT(red.count, 100);
    EXPECT_LE(red.left, areaLeft + 5);
    EXPECT_LT(red.right, areaCentre + 20);
    EXPECT_GE(red.top, 22);
    EXPECT_LE(red.bottom, 80);
    EXPECT_GT(red.bottom - red.top, 20);  // capitals of 40-pixel text, about 29 high

    const labelframe::Box green = where(1);  // centred, wrapped on two lines, 30 pixels, at y 100
    ASSERT_GT(green.count, 100);
    EXPECT_NEAR((green.left + green.right) / 2, areaCentre, 8);
    EXPECT_GE(green.left, areaLeft);
    EXPECT_LE(green.right, areaRight);
    EXPECT_GE(green.top, 102);
    EXPECT_GT(green.bottom - green.top, 40);  // more than one line of 30
    EXPECT_LE(green.bottom, 180);

    const labelframe::Box blue = where(2);  // "Blue right", 20 pixels, at y 220
    ASSERT_GT(blue.count, 50);
    EXPECT_GE(blue.right, areaRight - 5);
    EXPECT_LE(blue.right, areaRight);
    EXPECT_GT(blue.left, areaCentre);
    EXPECT_GE(blue.top, 222);
    EXPECT_LE(blue.bottom, 260);
    EXPECT_LT(blue.bottom - blue.top, 20);  // 20-pixel text
}

}  // namespace
