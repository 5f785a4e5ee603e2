// The imported example main menu drawn by the real DLL on a Direct3D 11
// device, as the reference host draws it (the example game's uiassets, a
// bitmap font rasterised from DejaVu Sans, no method calls, no keys: the
// labels are the movie's initial texts), compared with the movie's first
// frame as `yoxi_import --flatten` draws it (examples/reference/
// MainMenu.flatten.png, which a host test keeps up to date with the movie).
//
// What may differ: the labels (the library draws them with the game's bitmap
// font at its own label size and place; the flattened frame draws the text
// fields' embedded glyph outlines), and the sampling of scaled images (the
// background is a 320 x 180 image drawn four times as large). Everything
// else is the same pictures at the same places.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "png_writer.h"
#include "reference_gdraw.h"
#include "truetype_font_provider.h"
#include "win_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 720;

std::string examplesPath(const char* relative) {
    std::string path = std::string(YOXI_EXAMPLES_DIR) + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The main menu's frame as the library draws it into the game's target.
std::vector<std::uint8_t> drawMainMenu() {
    // The game directory: the example game's uiassets in the scratch directory.
    std::error_code error;
    const fs::path game(wintest::scratchDir());
    fs::copy(fs::path(examplesPath("uiassets")), game / "uiassets",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << error.message();
    const std::string movie =
        wintest::readFileBytes(fs::path(examplesPath("movies/MainMenu.swf")).wstring());
    EXPECT_FALSE(movie.empty());

    refhost::Device device;
    refhost::RenderTarget target;
    if (!device.create() || !target.create(device.device, kWidth, kHeight)) {
        ADD_FAILURE() << "no Direct3D 11 device or render target";
        return {};
    }
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    YOXI_ENTRY(YoxiInit)(nullptr);
    YOXI_ENTRY(YoxiSetGDraw)(gdraw.table());
    refhost::TruetypeFontProvider font;
    EXPECT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    const BitmapFontProvider provider = font.provider();
    YOXI_ENTRY(YoxiFontInstallBitmapUTF8)(&provider, "Galvorine_11", -1, 0);

    unsigned char setup[128] = {};
    const char* hint = "movies/MainMenu.swf";
    std::memcpy(setup + YOXI_PLAYER_SETUP_HINT_OFFSET, &hint, sizeof hint);
    YoxiPlayer* player = YOXI_ENTRY(YoxiPlayerCreateFromMemory)(
        movie.data(), static_cast<std::uint32_t>(movie.size()), setup);
    EXPECT_NE(player, nullptr);
    YOXI_ENTRY(YoxiPlayerSetDisplaySize)(player, kWidth, kHeight);
    YOXI_ENTRY(YoxiPlayerInitializeAndTickRS)(player);

    // The game's frame: its target bound and cleared, then the UI on top.
    target.bind(device.context);
    target.clear(device.context, 0.06f, 0.07f, 0.10f, 1.0f);
    YOXI_ENTRY(YoxiPlayerDraw)(player);
    std::vector<std::uint8_t> pixels = target.readBack(device.device, device.context);
    YOXI_ENTRY(YoxiPlayerDestroy)(player);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    gdraw.releaseTextures();
    return pixels;
}

TEST(ExampleMenuPixels, TheLibraryDrawsTheImportedMainMenuAsTheMovieShowsIt) {
    const std::vector<std::uint8_t> drawn = drawMainMenu();
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);
    // The library's frame beside the test's scratch files, to look at when
    // the comparison fails.
    const std::string drawnFile =
        (fs::path(wintest::scratchDir()) / "MainMenu.library.png").string();
    EXPECT_TRUE(pngwriter::writePng(drawnFile, kWidth, kHeight, drawn));
    const std::string png =
        wintest::readFileBytes(fs::path(examplesPath("reference/MainMenu.flatten.png")).wstring());
    int w = 0, h = 0, channels = 0;
    stbi_uc* reference = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                               static_cast<int>(png.size()), &w, &h, &channels, 4);
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);

    // Colour channels only: the reference is opaque, the target's alpha is
    // what the game cleared it to.
    double total[3] = {0, 0, 0};
    int largest = 0;
    long beyond = 0;  // pixels with a channel more than 32 apart
    auto channel = [&](const std::uint8_t* p, int x, int y, int c) {
        return int{p[(static_cast<std::size_t>(y) * kWidth + x) * 4 + static_cast<std::size_t>(c)]};
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d =
                    std::abs(channel(drawn.data(), x, y, c) - channel(reference, x, y, c));
                total[c] += d;
                worst = std::max(worst, d);
            }
            largest = std::max(largest, worst);
            if (worst > 32) ++beyond;
        }
    }
    const double pixels = double{kWidth} * kHeight;
    const double mean[3] = {total[0] / pixels, total[1] / pixels, total[2] / pixels};
    const double shareBeyond = static_cast<double>(beyond) / pixels;
    std::printf(
        "library vs --flatten: mean difference per channel R %.3f G %.3f B %.3f, "
        "largest %d, pixels more than 32 apart %ld (%.3f%%)\n",
        mean[0], mean[1], mean[2], largest, beyond, 100 * shareBeyond);
    // Tolerance: a mean difference of at most 1.0 per channel, and at most
    // 1% of the pixels more than 32 apart (the labels: text covers about 0.5%
    // of the frame, and both drawings of it are anti-aliased).
    for (int c = 0; c < 3; ++c) EXPECT_LE(mean[c], 1.0) << "channel " << c;
    EXPECT_LE(shareBeyond, 0.01);

    // Away from the labels, the pictures are the same within a few levels:
    // the background's corners (scaled by 4), the logo's emblem (a bitmap
    // inside a sprite inside a sprite), the mask-cut sheen, the buttons' up
    // states and the news panel, the unnamed notice drawn into its image.
    const struct {
        int x, y;
        const char* what;
    } points[] = {
        {5, 5, "background, top left"},   {1274, 714, "background, bottom right"},
        {640, 110, "emblem bitmap"},      {600, 80, "sheen inside the mask"},
        {420, 110, "logo plate"},         {640, 300, "PlayButton body"},
        {640, 340, "OptionsButton band"}, {640, 530, "QuitButton body"},
        {1020, 400, "NewsButton body"},   {640, 251, "PlayButton edge"},
    };
    for (const auto& p : points) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(channel(drawn.data(), p.x, p.y, c), channel(reference, p.x, p.y, c), 4)
                << p.what << " (" << p.x << "," << p.y << ") channel " << c;
        }
    }
    stbi_image_free(reference);
}

}  // namespace
