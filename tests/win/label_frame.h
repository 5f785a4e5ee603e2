// What the label pixel tests share: a movie played by the real DLL and drawn
// once into a render target of the game's on a Direct3D 11 device, with the
// game's bitmap font rasterised from DejaVu Sans, read back; and the box
// around the pixels of a frame that pass a test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "png_writer.h"
#include "reference_gdraw.h"
#include "truetype_font_provider.h"
#include "win_test_support.h"

namespace labelframe {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA rows, top first
    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Creates a player for the movie bytes (as the game hands them over, with
// `hint` as its file name), lets `prepare` make the game's calls, draws one
// frame of width x height over the clear colour and reads it back; the
// picture is also written to the scratch directory as `pictureName`.
inline Frame drawMovie(const std::string& movie, const char* hint, int width, int height,
                       const float (&clear)[4], const std::function<void(YoxiPlayer*)>& prepare,
                       const std::string& pictureName) {
    Frame frame;
    refhost::Device device;
    refhost::RenderTarget target;
    if (!device.create() || !target.create(device.device, width, height)) {
        ADD_FAILURE() << "no Direct3D 11 device or render target";
        return frame;
    }
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    YOXI_ENTRY(YoxiSetGDraw)(gdraw.table());
    static refhost::TruetypeFontProvider font;
    static const bool loaded = font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf");
    EXPECT_TRUE(loaded);
    const BitmapFontProvider provider = font.provider();
    YOXI_ENTRY(YoxiFontInstallBitmapUTF8)(&provider, "Galvorine_11", -1, 0);

    unsigned char setup[128] = {};
    std::memcpy(setup + YOXI_PLAYER_SETUP_HINT_OFFSET, &hint, sizeof hint);
    YoxiPlayer* player = YOXI_ENTRY(YoxiPlayerCreateFromMemory)(
        movie.data(), static_cast<std::uint32_t>(movie.size()), setup);
    EXPECT_NE(player, nullptr);
    YOXI_ENTRY(YoxiPlayerSetDisplaySize)(player, width, height);
    if (prepare) prepare(player);
    target.bind(device.context);
    target.clear(device.context, clear[0], clear[1], clear[2], clear[3]);
    YOXI_ENTRY(YoxiPlayerDraw)(player);
    frame.width = width;
    frame.height = height;
    frame.pixels = target.readBack(device.device, device.context);
    pngwriter::writePng((std::filesystem::path(wintest::scratchDir()) / pictureName).string(),
                        width, height, frame.pixels);
    YOXI_ENTRY(YoxiPlayerDestroy)(player);
    YOXI_ENTRY(YoxiSetGDraw)(nullptr);
    gdraw.releaseTextures();
    return frame;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int count = 0;
    int centreX() const { return (left + right) / 2; }
};

// The pixels of the frame (or of the columns and rows given, end exclusive)
// that pass the test, and the box around them.
inline Box pixelsWhere(const Frame& f, const std::function<bool(const std::uint8_t*)>& test,
                       int fromX = 0, int toX = -1, int fromY = 0, int toY = -1) {
    Box b;
    if (toX < 0) toX = f.width;
    if (toY < 0) toY = f.height;
    for (int y = fromY; y < toY; ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (!test(f.at(x, y))) continue;
            ++b.count;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

}  // namespace labelframe
