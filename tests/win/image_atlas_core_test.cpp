// Scene images drawn from the pipeline's image atlas: small images are
// copied into atlas pages, so the quads of many images take one device draw,
// and every pixel is what drawing each image from its own texture gives.
// Large images, and images beyond the pages' room, keep their own texture.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fonts.h"
#include "image_atlas.h"
#include "player_record.h"
#include "png_writer.h"
#include "quad_renderer.h"
#include "recording_quads.h"
#include "reference_gdraw.h"
#include "scene_drawing.h"
#include "shim_state.h"
#include "texture_cache.h"
#include "truetype_font_provider.h"

namespace {

// An image whose every pixel differs from its neighbours, with alpha that
// varies too, so that a copy read from the wrong place or filtered across a
// cell's edge shows.
void writePattern(const std::string& path, int w, int h, int seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 37 + seed * 11);
            p[1] = static_cast<std::uint8_t>(y * 53 + seed * 29);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 23 + seed);
            p[3] = static_cast<std::uint8_t>(128 + ((x * 7 + y * 13 + seed) % 128));
        }
    }
    ASSERT_TRUE(pngwriter::writePng(path, w, h, px)) << path;
}

void writeSolid(const std::string& path, int w, int h, const std::uint8_t (&rgba)[4]) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], rgba, 4);
    ASSERT_TRUE(pngwriter::writePng(path, w, h, px)) << path;
}

class ImageAtlas : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.create());
        table = std::make_unique<refhost::ReferenceGDraw>(device.device, device.context);
        reset();
        shim::shimState().installGDraw(table->table());
    }
    void TearDown() override {
        shim::setImageAtlasEnabledForTesting(true);
        shim::shimState().gdraw = nullptr;
    }
    // Every image is made again (and placed again) by the next draw.
    void reset() {
        shim::resetTextureCachesForTesting();
        shim::resetSceneDrawingForTesting();
    }
    std::vector<std::uint8_t> draw(YoxiPlayer& player, const refhost::RenderTarget& target) {
        target.bind(device.context);
        target.clear(device.context, 0.05f, 0.1f, 0.3f, 1.0f);
        shim::drawScene(&player);
        return target.readBack(device.device, device.context);
    }

    refhost::Device device;
    std::unique_ptr<refhost::ReferenceGDraw> table;
};

struct NodeCase {
    const char* image;
    double x, y, scaleX, scaleY, alpha;
};

TEST_F(ImageAtlas, OverlappingImagesMatchTheirOwnTextures) {
    ASSERT_TRUE(CreateDirectoryA("atlas_anim", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    DeleteFileA("atlas_anim\\2.png");
    writePattern("atlas_a.png", 9, 7, 1);
    writePattern("atlas_b.png", 16, 16, 2);
    writePattern("atlas_c.png", 33, 20, 3);
    writePattern("atlas_d.png", 5, 5, 4);
    writePattern("atlas_big.png", 300, 6, 5);  // wider than the atlas takes
    writePattern("atlas_e.png", 8, 8, 6);
    writePattern("atlas_e@2x.png", 16, 16, 7);  // drawn in its place at scale 2
    const std::uint8_t red[4] = {220, 30, 30, 255}, green[4] = {30, 200, 60, 255};
    writeSolid("atlas_anim\\1.png", 8, 8, red);

    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    shim::captureBitmapFont("Galvorine_11", font.provider());

    YoxiPlayer player;
    player.root = shim::makeObjectNode();
    player.sceneName = "Atlas";
    player.stageWidth = 80;  // the display is twice the stage
    player.stageHeight = 60;
    player.displayWidth = 160;
    player.displayHeight = 120;
    const NodeCase nodes[] = {
        {"atlas_a.png", 2.3, 3.1, 2.5, 1.5, 1.0},     // scaled up
        {"atlas_b.png", 10.6, 5.2, 0.2, 0.3, 1.0},    // scaled down
        {"atlas_c.png", 6.0, 4.0, 1.0, 1.0, 0.5},     // half transparent over both
        {"atlas_big.png", 1.0, 12.0, 0.5, 2.0, 0.8},  // its own texture, between them
        {"atlas_d.png", 30.0, 9.0, -1.5, 2.2, 0.7},   // mirrored
        {"", 14.0, 14.0, 1.0, 1.0, 1.0},              // the focused label
        {"atlas_e.png", 18.2, 16.7, 1.0, 1.0, 0.9},   // its 2x variant, over the label
        {"atlas_anim", 40.0, 30.0, 1.0, 1.0, 1.0},    // a frame directory
        {"atlas_c.png", 20.0, 18.0, 1.7, 0.6, 0.35},  // again, faded, over the label
    };
    shim::NodeRef anim;
    for (const NodeCase& c : nodes) {
        shim::NodeRef n = shim::makeObjectNode();
        n->image = c.image;
        n->x = c.x;
        n->y = c.y;
        n->scaleX = c.scaleX;
        n->scaleY = c.scaleY;
        n->alpha = c.alpha;
        if (c.image[0] == '\0') {
            n->propertyEntry(u"label") = shim::NodeValue::fromString(u"M");
            n->propertyEntry(u"__focused") = shim::NodeValue::fromBoolean(true);
        }
        if (std::string(c.image) == "atlas_anim") {
            n->currentFrame = 2;  // its file comes later: frame 1 is shown meanwhile
            n->totalFrames = 2;
            anim = n;
        }
        player.root->appendChild(n);
    }

    // Texture changes in drawing order, each image from its own texture.
    const std::vector<shim::RecordedQuad> recorded =
        shim::recordedQuadsOf([&] { shim::drawScene(&player); });
    const int textureChanges = shim::textureChangesOf(recorded);
    ASSERT_EQ(recorded.size(), 10u);  // eight images, the highlight and the glyph
    // (The label is one glyph: the recorder's glyph textures and the glyph
    // atlas then count the same changes.)
    // Recorded without the pipeline, the glyphs got textures of their own;
    // taken again, the font's glyphs go into the glyph atlas in both draws.
    shim::resetCapturedFontForTesting();
    shim::captureBitmapFont("Galvorine_11", font.provider());

    const int w = 180, h = 130;  // larger than the display: centred
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, w, h));

    reset();
    shim::setImageAtlasEnabledForTesting(false);
    const int madeBefore = table->texturesMade;
    const std::vector<std::uint8_t> want = draw(player, target);
    const int ownDraws = shim::lastQuadBatchDeviceDraws();
    const int madeOwn = table->texturesMade - madeBefore;

    reset();
    shim::setImageAtlasEnabledForTesting(true);
    const std::vector<std::uint8_t> got = draw(player, target);
    const int atlasDraws = shim::lastQuadBatchDeviceDraws();
    // Every image still has its texture of the game's.
    EXPECT_EQ(table->texturesMade - madeBefore - madeOwn, madeOwn);

    // The copies are read at other texture coordinates (the cell's place in
    // a page of 2048 texels), which the rasteriser interpolates with other
    // roundings; the sampler's fixed-point filter weights can then land one
    // step apart, which is at most 1 in a channel.
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    std::size_t at = 0, differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const int d = std::abs(got[i] - want[i]);
        if (d != 0) ++differing;
        if (d > worst) worst = d, at = i;
    }
    EXPECT_LE(worst, 1) << "at pixel " << (at / 4) % w << ", " << (at / 4) / w << " (" << differing
                        << " bytes differ)";
    std::printf("note: %zu of %zu bytes differ, by at most %d\n", differing, got.size(), worst);

    // Drawn from its own texture, each texture change is a draw; through the
    // atlas: images a, b, c; the large image; image d and the highlight
    // (from the page's white cell); the label's glyphs (the glyph atlas);
    // the variant of e, the frame and c again.
    EXPECT_EQ(ownDraws, textureChanges);
    EXPECT_LE(atlasDraws, textureChanges + 1);
    EXPECT_EQ(atlasDraws, 5);

    // The frame's file appears: the next draw shows it, from the atlas.
    writeSolid("atlas_anim\\2.png", 8, 8, green);
    const std::vector<std::uint8_t> later = draw(player, target);
    EXPECT_EQ(shim::lastQuadBatchDeviceDraws(), 5);
    // The frame, 8 x 8 at (40, 30) on the stage: 16 x 16 display pixels from
    // (80, 60), the display at (10, 5) in the target.
    const std::size_t middle = ((5 + 60 + 8) * static_cast<std::size_t>(w) + 10 + 80 + 8) * 4;
    EXPECT_EQ(got[middle], red[0]);
    EXPECT_EQ(later[middle], green[0]);
    EXPECT_EQ(later[middle + 1], green[1]);
    EXPECT_EQ(later[middle + 2], green[2]);
}

// Quads of atlas images with coloured tints (as a caller of the pipeline
// may ask for), overlapping, stretched and squeezed, read the same through
// the atlas as from their own textures.
TEST_F(ImageAtlas, TintedQuadsOfAtlasImagesMatchTheirOwnTextures) {
    YoxiPlayer empty;
    empty.root = shim::makeObjectNode();
    empty.stageWidth = empty.displayWidth = 96;
    empty.stageHeight = empty.displayHeight = 64;
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 96, 64));
    draw(empty, target);  // the pipeline made on the device
    ASSERT_TRUE(shim::quadRendererReady());

    std::vector<shim::TextureRecord*> images;
    for (int i = 0; i < 3; ++i) {
        const int w = 6 + 5 * i, h = 9 - 2 * i;
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t p = 0; p < px.size(); ++p)
            px[p] = static_cast<std::uint8_t>((p * 37 + i * 71) % 256);
        for (std::size_t p = 3; p < px.size(); p += 4) {  // premultiplied, as uploaded
            px[p] = std::max({px[p], px[p - 1], px[p - 2], px[p - 3]});
        }
        images.push_back(shim::textureFromPixels(px.data(), w, h));
        ASSERT_NE(images.back()->texture, nullptr);
    }
    struct TintedQuad {
        int image;
        float x, y, w, h;
        shim::QuadTint tint;
    };
    const TintedQuad quads[] = {
        {0, 3.5f, 2.25f, 40.0f, 30.0f, {0.9f, 0.2f, 0.1f, 0.9f}},
        {1, 20.0f, 10.0f, 8.0f, 5.0f, {0.1f, 0.5f, 0.6f, 0.6f}},
        {2, 12.3f, 6.7f, 60.0f, 44.0f, {0.25f, 0.25f, 0.5f, 0.5f}},
        {0, 50.0f, 20.0f, -20.0f, 30.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
        {1, 30.0f, 30.0f, 55.5f, 3.0f, {0.3f, 0.0f, 0.3f, 0.3f}},
    };
    auto drawQuads = [&] {
        target.bind(device.context);
        target.clear(device.context, 0.2f, 0.3f, 0.1f, 1.0f);
        shim::beginQuads(96, 64);
        for (const TintedQuad& q : quads)
            shim::drawImageQuad(*images[q.image], q.x, q.y, q.w, q.h, q.tint);
        shim::endQuads();
        return target.readBack(device.device, device.context);
    };
    shim::setImageAtlasEnabledForTesting(false);
    const std::vector<std::uint8_t> want = drawQuads();
    EXPECT_EQ(shim::lastQuadBatchDeviceDraws(), 5);
    shim::setImageAtlasEnabledForTesting(true);
    const std::vector<std::uint8_t> got = drawQuads();
    EXPECT_EQ(shim::lastQuadBatchDeviceDraws(), 1);
    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - want[i]));
    EXPECT_LE(worst, 1);  // as in the scene above
}

// Pages are bounded: images beyond their room are drawn from their own
// textures, and the images on every page show their own pixels.
TEST_F(ImageAtlas, FullPagesLeaveImagesToTheirOwnTextures) {
    YoxiPlayer empty;
    empty.root = shim::makeObjectNode();
    empty.stageWidth = empty.displayWidth = 128;
    empty.stageHeight = empty.displayHeight = 128;
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 128, 128));
    draw(empty, target);  // the pipeline made on the device
    ASSERT_TRUE(shim::quadRendererReady());

    // 49 cells of 256 x 256 texels and their borders fit on a page of 2048;
    // four pages, then three images more.
    constexpr int kImages = 4 * 49 + 3;
    std::vector<shim::TextureRecord*> images;
    auto colourOf = [](int i) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(i),
                                         static_cast<std::uint8_t>(255 - i),
                                         static_cast<std::uint8_t>((i * 7) & 255), 255};
    };
    for (int i = 0; i < kImages; ++i) {
        const std::vector<std::uint8_t> colour = colourOf(i);
        std::vector<std::uint8_t> px(256 * 256 * 4);
        for (std::size_t p = 0; p < px.size(); p += 4) std::memcpy(&px[p], colour.data(), 4);
        images.push_back(shim::textureFromPixels(px.data(), 256, 256));
        ASSERT_NE(images.back()->texture, nullptr);
    }
    target.bind(device.context);
    target.clear(device.context, 0, 0, 0, 1);
    shim::beginQuads(128, 128);
    for (int i = 0; i < kImages; ++i) {
        shim::drawImageQuad(*images[i], static_cast<float>(i % 32 * 4),
                            static_cast<float>(i / 32 * 4), 4.0f, 4.0f, shim::QuadTint{});
    }
    shim::endQuads();
    // One draw per page, one per image left out.
    EXPECT_EQ(shim::lastQuadBatchDeviceDraws(), 4 + 3);
    const std::vector<std::uint8_t> px = target.readBack(device.device, device.context);
    for (int i = 0; i < kImages; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const std::size_t at = ((i / 32 * 4 + 2) * 128 + i % 32 * 4 + 2) * 4;
        const std::vector<std::uint8_t> colour = colourOf(i);
        ASSERT_EQ(std::vector<std::uint8_t>(px.begin() + at, px.begin() + at + 4), colour);
    }
}

}  // namespace
