// Labels styled by their bundle's S lines, drawn by the real DLL on a
// Direct3D 11 device with a bitmap font rasterised from DejaVu Sans and read
// back: each text in its colour, inside its box, on its side; a wrapped one
// on several lines; a focused one in its focus colour over its highlight;
// and a label without an S line drawn exactly as it is without any.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "label_frame.h"
#include "win_test_support.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;

// The stand-in movie: nine bytes whose CRC-32 is the check value of the
// usual CRC, 0xCBF43926.
const std::string kMovie = "123456789";

const char* const kNodes =
    "N\t0\t-\t-\tLeft\t-\t1\t40\t40\t1\t1\r\n"
    "N\t0\t-\t-\tCentre\t-\t1\t40\t120\t1\t1\r\n"
    "N\t0\t-\t-\tRight\t-\t1\t40\t200\t1\t1\r\n"
    "N\t0\t-\t-\tWrapped\t-\t1\t400\t200\t1\t1\r\n"
    "N\t0\t-\t-\tPlain\t-\t1\t400\t40\t1\t1\r\n"
    "T\tLeft\tLeft side\r\n"
    "T\tCentre\tIn the middle\r\n"
    "T\tRight\tRight side\r\n"
    "T\tWrapped\tone two three four\r\n"
    "T\tPlain\tPlain text\r\n";
const char* const kStyles =
    "S\tLeft\tsize=24\tcolor=#FF0000\talign=left\tbox=0,0,300,40\r\n"
    "S\tCentre\tsize=24\tcolor=#00FF00\tfocus-color=#FFFF00\thighlight=#808080FF"
    "\talign=center\tbox=0,0,300,40\r\n"
    "S\tRight\tsize=24\tcolor=#0000FF\talign=right\tbox=0,0,300,40\r\n"
    "S\tWrapped\tsize=20\tcolor=#FF00FF\talign=left\tvalign=top\tbox=0,0,120,100\twrap=on\r\n";

using labelframe::Box;
using labelframe::Frame;
using labelframe::pixelsWhere;

// The scene drawn by the DLL from a bundle of these lines, with the Centre
// label focused.
Frame drawScene(const std::string& bundle) {
    const std::wstring dir = wintest::scratchDir();
    CreateDirectoryW((dir + L"uiassets").c_str(), nullptr);
    CreateDirectoryW((dir + L"uiassets\\scenes").c_str(), nullptr);
    wintest::writeFileBytes(dir + L"uiassets\\scenes.tsv",
                            "Styled\t9\tCBF43926\t640\t360\t30\tstyled labels\r\n");
    wintest::writeFileBytes(dir + L"uiassets\\scenes\\Styled.scene", bundle);
    static int drawn = 0;
    const float black[4] = {0, 0, 0, 1};
    return labelframe::drawMovie(
        kMovie, "movies/Styled.swf", kWidth, kHeight, black,
        [](YoxiPlayer* player) {
            YoxiValuePath centre;
            YOXI_ENTRY(YoxiValuePathMakeNameRef)
            (&centre, YOXI_ENTRY(YoxiPlayerRootPath)(player), "Centre");
            YOXI_ENTRY(YoxiValueSetBooleanRS)(&centre, nullptr, "__focused", 1);
        },
        "styled-" + std::to_string(++drawn) + ".png");
}

// Strong text pixels of one colour (channels given as high or low).
std::function<bool(const std::uint8_t*)> colour(bool r, bool g, bool b) {
    return [=](const std::uint8_t* p) {
        const auto is = [](int v, bool high) { return high ? v > 150 : v < 60; };
        return is(p[0], r) && is(p[1], g) && is(p[2], b);
    };
}

void expectInside(const Box& b, int left, int top, int right, int bottom) {
    EXPECT_GE(b.left, left);
    EXPECT_GE(b.top, top);
    EXPECT_LE(b.right, right);
    EXPECT_LE(b.bottom, bottom);
}

TEST(StyledLabels, EachTextInItsColourInsideItsBoxOnItsSide) {
    const Frame f = drawScene(std::string(kNodes) + kStyles);
    ASSERT_EQ(f.pixels.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);

    // Red, left-aligned in (40, 40) 300 x 40.
    const Box red = pixelsWhere(f, colour(true, false, false));
    ASSERT_GT(red.count, 50);
    expectInside(red, 40, 40, 339, 79);
    EXPECT_LE(red.left, 44);
    EXPECT_LT(red.right, 190);

    // Blue, right-aligned in (40, 200) 300 x 40.
    const Box blue = pixelsWhere(f, colour(false, false, true));
    ASSERT_GT(blue.count, 50);
    expectInside(blue, 40, 200, 339, 239);
    EXPECT_GE(blue.right, 333);
    EXPECT_GT(blue.left, 190);

    // Focused: yellow (its focus colour, not its green) centred in (40, 120)
    // 300 x 40, over its grey highlight, which reaches 14 pixels beyond the
    // text on each side.
    EXPECT_EQ(pixelsWhere(f, colour(false, true, false)).count, 0);
    const Box yellow = pixelsWhere(f, colour(true, true, false));
    ASSERT_GT(yellow.count, 50);
    expectInside(yellow, 40, 120, 339, 159);
    EXPECT_NEAR(yellow.centreX(), 190, 6);
    // (Only around this label: white text has grey edges too.)
    const Box grey = pixelsWhere(
        f,
        [](const std::uint8_t* p) {
            return p[0] == p[1] && p[1] == p[2] && p[0] > 120 && p[0] < 136;
        },
        0, 380, 90, 190);
    ASSERT_GT(grey.count, 500);
    EXPECT_LE(grey.left, yellow.left - 10);
    EXPECT_GE(grey.right, yellow.right + 10);
    EXPECT_LE(grey.top, yellow.top - 4);
    expectInside(grey, 40 - 14, 120 - 6 - 10, 339 + 14, 159 + 6 + 10);

    // Wrapped at spaces to its box 120 wide: magenta on more than one line,
    // from the top of (400, 200) 120 x 100.
    const Box magenta = pixelsWhere(f, colour(true, false, true));
    ASSERT_GT(magenta.count, 50);
    expectInside(magenta, 400, 200, 519, 299);
    EXPECT_LE(magenta.top, 206);
    EXPECT_GT(magenta.bottom - magenta.top, 30);  // two lines 24 apart, 20 high
}

// S lines change only the labels they name: the plain label draws the same
// pixels with or without the others' styles, and the others without their
// S lines fall back to the usual look (white, at the node's position).
TEST(StyledLabels, ALabelWithoutAStyleIsDrawnAsBefore) {
    const Frame styled = drawScene(std::string(kNodes) + kStyles);
    const Frame plain = drawScene(kNodes);
    ASSERT_EQ(styled.pixels.size(), plain.pixels.size());
    ASSERT_FALSE(styled.pixels.empty());
    int differing = 0, white = 0;
    for (int y = 20; y < 110; ++y) {
        for (int x = 380; x < kWidth; ++x) {
            differing += std::memcmp(styled.at(x, y), plain.at(x, y), 4) != 0;
            white += plain.at(x, y)[0] > 200 && plain.at(x, y)[2] > 200;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(white, 50);
    // Unstyled, the others are white: no red, blue or magenta anywhere.
    EXPECT_EQ(pixelsWhere(plain, colour(true, false, false)).count, 0);
    EXPECT_EQ(pixelsWhere(plain, colour(false, false, true)).count, 0);
    EXPECT_EQ(pixelsWhere(plain, colour(true, false, true)).count, 0);
}

}  // namespace
