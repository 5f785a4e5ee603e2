// The box blur of the display filters, one pass at a time: the weights a
// box of B pixels centred on each pixel gives its neighbours (whole pixels
// inside it once, the two it ends in by the part it covers, over B), worked
// out by hand from one opaque sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "swf_box_blur.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One row (or one column) of `values`, blurred by `width` along it.
Bytes blurredLine(const Bytes& values, double width, bool horizontal) {
    Bytes in = values, out(values.size(), 77);
    const int n = static_cast<int>(values.size());
    swf::BytePlane from{in.data(), horizontal ? n : 1, horizontal ? 1 : n, 1, horizontal ? n : 1};
    swf::BytePlane to = from;
    to.data = out.data();
    swf::boxBlurPass(from, to, width, horizontal);
    return out;
}

TEST(SwfBoxBlur, WeighsEachPixelByThePartOfTheBoxOverIt) {
    struct Case {
        const char* what;
        double width;
        Bytes want;  // the opaque sample at index 4 of 9, blurred
    };
    const Case cases[] = {
        {"one pixel: unchanged", 1, {0, 0, 0, 0, 255, 0, 0, 0, 0}},
        {"under one pixel: unchanged", 0.5, {0, 0, 0, 0, 255, 0, 0, 0, 0}},
        {"3: a third each", 3, {0, 0, 0, 85, 85, 85, 0, 0, 0}},
        {"5: a fifth each", 5, {0, 0, 51, 51, 51, 51, 51, 0, 0}},
        // 4: three whole pixels and half of the one beyond each: 1/4 and 1/8.
        {"4: halves at the ends", 4, {0, 0, 32, 64, 64, 64, 32, 0, 0}},
        // 2.5: the middle whole (1/2.5), three quarters of each neighbour
        // (0.3).
        {"2.5: three quarters at the ends", 2.5, {0, 0, 0, 77, 102, 77, 0, 0, 0}},
        // 9 reaches the whole line: 255 / 9 wherever the box covers it.
        {"9: the whole line", 9, {28, 28, 28, 28, 28, 28, 28, 28, 28}},
        // 13 reaches beyond the line: what lies there is nothing.
        {"13: beyond the line", 13, {20, 20, 20, 20, 20, 20, 20, 20, 20}},
    };
    const Bytes impulse = {0, 0, 0, 0, 255, 0, 0, 0, 0};
    for (const Case& c : cases) {
        for (const bool horizontal : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (horizontal ? ", along x" : ", along y"));
            EXPECT_EQ(blurredLine(impulse, c.width, horizontal), c.want);
        }
    }
}

TEST(SwfBoxBlur, KeepsAnEvenFieldAndBlursChannelsApart) {
    // Opaque everywhere stays opaque (the weights add up to one) however
    // wide the box.
    for (const double width : {2.0, 3.0, 4.4, 7.0, 255.0}) {
        const Bytes row = blurredLine(Bytes(600, 255), width, true);
        EXPECT_EQ(row[300], 255) << width;
    }
    // 2 x 2 pixels of two channels, rows 5 bytes apart (a byte of padding
    // the blur leaves alone): each channel blurred on its own, along each
    // axis.
    Bytes plane = {255, 0, 0, 90, 7, 30, 60, 0, 0, 7};
    Bytes blurred(plane.size(), 7);
    const swf::BytePlane a{plane.data(), 2, 2, 2, 5};
    const swf::BytePlane b{blurred.data(), 2, 2, 2, 5};
    swf::boxBlurPass(a, b, 3, true);
    // A box of 3: a third of each pixel and of its neighbour.
    EXPECT_EQ(blurred, (Bytes{85, 30, 85, 30, 7, 10, 20, 10, 20, 7}));
    swf::boxBlurPass(a, b, 3, false);
    EXPECT_EQ(blurred, (Bytes{95, 20, 0, 30, 7, 95, 20, 0, 30, 7}));
}

}  // namespace
