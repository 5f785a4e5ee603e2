// Pictures of the RmlUi presentation: yoxi_rml_picture plays the example
// game's main menu with the real RmlUi and the library's GDraw render
// interface into the software GDraw table, and the PNG it writes is read
// back. Built only when RmlUi 6 is found.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_directory.h"
#include "stb_image_decoder.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4u];
    }
};

Picture readPicture(const std::string& path) {
    shim::DecodedImage image = shim::decodeImageFile(path, 16384);
    Picture p;
    if (image.pixels == nullptr) return p;
    p.width = image.width;
    p.height = image.height;
    p.rgba.assign(image.pixels, image.pixels + static_cast<std::size_t>(p.width) * p.height * 4);
    shim::freeDecodedImage(image);
    return p;
}

// The main menu drawn by the tool with these extra options; fails the test
// when the tool does not write a 1280x720 picture.
Picture menuPicture(const std::string& name, const std::string& options) {
    const std::string out = name + ".png";
    const std::string command = std::string(YOXI_RML_PICTURE) +
                                " --movie movies/MainMenu.swf --out " + out + " --font " +
                                YOXI_TEST_FONT + " " + options + " > " + name + ".txt 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    Picture p = readPicture(out);
    EXPECT_EQ(p.width, 1280) << command;
    EXPECT_EQ(p.height, 720) << command;
    return p;
}

struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
};

// The pixels of a box that differ between two pictures by more than a
// rounding step, and the box around them.
struct Difference {
    int count = 0;
    Box around{1 << 30, 1 << 30, -1, -1};
};
Difference difference(const Picture& a, const Picture& b, Box in) {
    Difference d;
    for (int y = in.top; y < in.bottom; ++y) {
        for (int x = in.left; x < in.right; ++x) {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            bool differs = false;
            for (int c = 0; c < 4; ++c) differs |= std::abs(int(p[c]) - int(q[c])) > 2;
            if (!differs) continue;
            ++d.count;
            d.around.left = std::min(d.around.left, x);
            d.around.top = std::min(d.around.top, y);
            d.around.right = std::max(d.around.right, x + 1);
            d.around.bottom = std::max(d.around.bottom, y + 1);
        }
    }
    return d;
}

// Pixels of a box the predicate holds for.
template <class Test>
int countIn(const Picture& p, Box in, Test test) {
    int n = 0;
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x) n += test(p.at(x, y)) ? 1 : 0;
    return n;
}

bool yellowText(const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 140; }

const Box kFrame{0, 0, 1280, 720};
const Box kPlay{480, 250, 800, 314};
const Box kOptions{480, 330, 800, 394};
const Box kCredits{480, 410, 800, 474};
const Box kQuit{480, 490, 800, 554};
const std::string kInitButtons =
    "--call PlayButton:Init:Play:1 --call OptionsButton:Init:Options:2 "
    "--call CreditsButton:Init:Credits:3 --call QuitButton:Init:Quit:4 ";

// An image node is drawn at its position with its image's size times its
// scale: the logo (480x72 at 400,74) shows its own pixels there, texel for
// texel, and the background (320x180 at scale 4) fills the frame.
TEST(RmlPictures, ImageNodesAtTheirPlaceAndSize) {
    const Picture menu = menuPicture("images", "");
    ASSERT_EQ(menu.width, 1280);
    const Picture logo = readPicture("uiassets/scenes/MainMenu/Logo.png");
    ASSERT_EQ(logo.width, 480);
    int opaque = 0, matching = 0;
    for (int y = 0; y < logo.height; ++y) {
        for (int x = 0; x < logo.width; ++x) {
            const std::uint8_t* want = logo.at(x, y);
            if (want[3] != 255) continue;
            ++opaque;
            const std::uint8_t* got = menu.at(400 + x, 74 + y);
            bool same = true;
            for (int c = 0; c < 3; ++c) same &= std::abs(int(got[c]) - int(want[c])) <= 2;
            matching += same ? 1 : 0;
        }
    }
    ASSERT_GT(opaque, logo.width * logo.height / 4);
    EXPECT_EQ(matching, opaque);

    // The background: no pixel of the frame keeps the clear colour the
    // frame started with (15, 18, 26).
    EXPECT_EQ(countIn(menu, kFrame,
                      [](const std::uint8_t* p) {
                          return std::abs(p[0] - 15) <= 2 && std::abs(p[1] - 18) <= 2 &&
                                 std::abs(p[2] - 26) <= 2;
                      }),
              0);
}

// A label set after the player was made reaches the picture: white text
// centred in the button's box (as the direct renderer centres it), nothing
// outside it.
TEST(RmlPictures, ALabelledButton) {
    const Picture plain = menuPicture("unlabelled", "");
    const Picture labelled = menuPicture("labelled", "--call PlayButton:SetLabel:Play");
    const Difference d = difference(plain, labelled, kFrame);
    ASSERT_GT(d.count, 40);
    EXPECT_GE(d.around.left, kPlay.left);
    EXPECT_GE(d.around.top, kPlay.top);
    EXPECT_LE(d.around.right, kPlay.right);
    EXPECT_LE(d.around.bottom, kPlay.bottom);
    EXPECT_NEAR((d.around.left + d.around.right) / 2.0, (kPlay.left + kPlay.right) / 2.0, 4.0);
    EXPECT_NEAR((d.around.top + d.around.bottom) / 2.0, (kPlay.top + kPlay.bottom) / 2.0, 4.0);
    EXPECT_GT(countIn(labelled, kPlay,
                      [](const std::uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }),
              10);
}

// Key presses move the focus down the column of buttons (from none, the
// first Down lands on the second button, as the direct renderer shows it
// too). The focused
// button's label is highlighted (yellow text on the highlight) and its image
// turns to its second frame; the button that lost the focus shows neither.
TEST(RmlPictures, AFocusedButtonAfterAKeyPress) {
    const Picture before = menuPicture("focus_before", kInitButtons + "--key down");
    const Picture after = menuPicture("focus_after", kInitButtons + "--key down --key down");
    EXPECT_GT(countIn(before, kOptions, yellowText), 20);
    EXPECT_EQ(countIn(before, kCredits, yellowText), 0);
    EXPECT_EQ(countIn(after, kOptions, yellowText), 0);
    EXPECT_GT(countIn(after, kCredits, yellowText), 20);
    // The highlight's blue reaches 14 pixels beyond the centred text on its
    // left ("Options" is about 65 pixels wide at 18 pixels).
    const auto highlight = [](const std::uint8_t* p) { return p[2] > 170 && p[0] < 120; };
    const Box leftOfOptions{594, 348, 604, 376};
    EXPECT_GT(countIn(before, leftOfOptions, highlight), 200);
    EXPECT_EQ(countIn(after, leftOfOptions, highlight), 0);
    // Only the two buttons changed.
    const Difference d = difference(before, after, kFrame);
    EXPECT_GT(d.count, 0);
    EXPECT_GE(d.around.left, kOptions.left);
    EXPECT_GE(d.around.top, kOptions.top);
    EXPECT_LE(d.around.right, kOptions.right);
    EXPECT_LE(d.around.bottom, kCredits.bottom);
}

// A control hidden by the game leaves the background showing, as a control
// faded to nothing does.
TEST(RmlPictures, AHiddenControl) {
    const Picture shown = menuPicture("shown", kInitButtons);
    const Picture hidden = menuPicture("hidden", kInitButtons + "--call QuitButton:Hide");
    const Picture faded =
        menuPicture("faded", kInitButtons + "--call QuitButton:SetControlAlpha:0");
    const Difference d = difference(shown, hidden, kFrame);
    EXPECT_GT(d.count, (kQuit.right - kQuit.left) * (kQuit.bottom - kQuit.top) / 2);
    EXPECT_GE(d.around.left, kQuit.left);
    EXPECT_GE(d.around.top, kQuit.top);
    EXPECT_LE(d.around.right, kQuit.right);
    EXPECT_LE(d.around.bottom, kQuit.bottom);
    EXPECT_EQ(difference(hidden, faded, kFrame).count, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // A game directory of its own: the example game's movies and assets.
    const testsupport::ScratchDirectory scratch("yoxi-rml-pictures");
    if (!scratch.ok()) return 1;
    std::error_code error;
    for (const char* part : {"uiassets", "movies"})
        fs::copy(std::string(YOXI_SOURCE_DIR) + "/examples/" + part, part,
                 fs::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "game directory: %s\n", error.message().c_str());
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
