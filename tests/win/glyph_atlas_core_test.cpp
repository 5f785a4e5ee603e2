// Labels drawn from the glyph atlas: one page holds the glyphs of all the
// scene's labels, so they take one device draw, and their pixels are those
// of the same glyphs drawn one texture each. Another font, offered while
// the game runs, refills the atlas with its own glyphs. Labels drawn again
// from the quads kept of them have the pixels of laying them out again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fonts.h"
#include "label_run_cache.h"
#include "per_quad_pipeline_win32.h"
#include "player_record.h"
#include "quad_renderer.h"
#include "recording_quads.h"
#include "reference_gdraw.h"
#include "scene_drawing.h"
#include "shim_state.h"
#include "texture_cache.h"
#include "truetype_font_provider.h"

namespace {

constexpr int kWidth = 200, kHeight = 120;

// A font whose every glyph is a solid 6 x 8 block, 8 pixels to the unit.
std::int32_t blockIndex(void*, std::uint32_t unit) { return static_cast<std::int32_t>(unit); }
GlyphMetricsRecord* blockMetrics(void*, std::int32_t, GlyphMetricsRecord* out) {
    out->advance = 1.0f;
    return out;
}
std::int32_t blockBitmap(void*, std::int32_t, float, GlyphBitmapRecord* out) {
    static const std::vector<std::uint8_t> solid(6 * 8, 255);
    out->pixels = solid.data();
    out->width = 6;
    out->height = 8;
    out->stride = 6;
    out->offsetX = 0;
    out->offsetY = -8;
    out->pixelScale = 8.0f;
    return 1;
}

class GlyphAtlas : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.create());
        table = std::make_unique<refhost::ReferenceGDraw>(device.device, device.context);
        ASSERT_TRUE(target.create(device.device, kWidth, kHeight));
        shim::resetTextureCachesForTesting();
        shim::resetCapturedFontForTesting();
        shim::resetSceneDrawingForTesting();
        shim::shimState().installGDraw(table->table());
        player.root = shim::makeObjectNode();
        player.sceneName = "Labels";
        player.stageWidth = player.displayWidth = kWidth;
        player.stageHeight = player.displayHeight = kHeight;
        const char* labels[] = {"Start game", "Options", "Quit, gently", "Wj\xC3\xA9 & co."};
        for (int i = 0; i < 4; ++i) {
            shim::NodeRef n = shim::makeObjectNode();
            n->x = 6 + 40 * (i % 2);
            n->y = 4 + 28 * i;
            std::u16string label;
            for (const char* c = labels[i]; *c != 0; ++c) {
                // The one non-ASCII letter, é, as UTF-16.
                if (static_cast<unsigned char>(*c) == 0xC3) {
                    label += u'\u00e9';
                    ++c;
                } else {
                    label += static_cast<char16_t>(*c);
                }
            }
            n->propertyEntry(u"label") = shim::NodeValue::fromString(label);
            if (i == 2) n->propertyEntry(u"__focused") = shim::NodeValue::fromBoolean(true);
            player.root->appendChild(n);
        }
    }
    void TearDown() override { shim::shimState().gdraw = nullptr; }

    std::vector<std::uint8_t> drawWithLibrary() {
        target.bind(device.context);
        target.clear(device.context, 0.0f, 0.1f, 0.3f, 1.0f);
        shim::drawScene(&player);
        return target.readBack(device.device, device.context);
    }

    refhost::Device device;
    std::unique_ptr<refhost::ReferenceGDraw> table;
    refhost::RenderTarget target;
    YoxiPlayer player;
};

TEST_F(GlyphAtlas, LabelsFromTheAtlasMatchGlyphsOfTheirOwn) {
    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    shim::captureBitmapFont("Galvorine_11", font.provider());

    // Without an atlas (the recorder has none) each glyph gets a texture of
    // its own; drawn one quad at a time, that is the reference.
    shim::RecordingQuadRenderer recorder;
    recorder.isReady = true;
    shim::setQuadRendererForTesting(&recorder);
    shim::drawScene(&player);
    shim::setQuadRendererForTesting(nullptr);
    ASSERT_GT(recorder.quads.size(), 30u);
    perquad::PerQuadPipeline perQuad;
    ASSERT_TRUE(perQuad.create(device.device));
    target.bind(device.context);
    target.clear(device.context, 0.0f, 0.1f, 0.3f, 1.0f);
    perQuad.begin(device.context, kWidth, kHeight);
    perQuad.drawRecorded(device.context, recorder.quads);
    const std::vector<std::uint8_t> want = target.readBack(device.device, device.context);

    // The glyphs again, from the atlas.
    shim::resetCapturedFontForTesting();
    shim::captureBitmapFont("Galvorine_11", font.provider());
    const int madeBefore = table->texturesMade;
    const std::vector<std::uint8_t> got = drawWithLibrary();
    // One atlas page for all glyphs: the only texture change is the
    // highlight (white) before the focused label and back.
    EXPECT_EQ(shim::lastQuadBatchDeviceDraws(), 3);
    EXPECT_LE(table->texturesMade - madeBefore, 1) << "no texture of the game's per glyph";

    ASSERT_EQ(got.size(), want.size());
    int worst = 0;
    std::size_t at = 0, inked = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const int d = std::abs(got[i] - want[i]);
        if (d > worst) worst = d, at = i;
        if (i % 4 == 0 && want[i] > 200) ++inked;
    }
    EXPECT_LE(worst, 1) << "at pixel " << (at / 4) % kWidth << ", " << (at / 4) / kWidth;
    EXPECT_GT(inked, 100u);  // text was drawn at all
}

TEST_F(GlyphAtlas, AnotherFontRefillsTheAtlas) {
    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    shim::captureBitmapFont("Galvorine_7", font.provider());
    std::vector<std::uint8_t> px = drawWithLibrary();

    BitmapFontProvider blocks{};
    blocks.glyphIndexFn = blockIndex;
    blocks.glyphMetricsFn = blockMetrics;
    blocks.glyphBitmapFn = blockBitmap;
    shim::captureBitmapFont("Galvorine_11", blocks);  // ranks higher: replaces it
    px = drawWithLibrary();
    // "Options" at (46, 32), 22 high: solid blocks 16.5 x 22 from the line top
    // (ascent 0.8 of 22 down to the baseline, then 22 up), one per letter.
    auto white = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255;
    };
    const int baseline = 32 + static_cast<int>(0.8f * 22);
    for (int letter = 0; letter < 7; ++letter) {
        SCOPED_TRACE("letter " + std::to_string(letter));
        const int left = 46 + letter * 22;
        EXPECT_TRUE(white(left + 2, baseline - 3));
        EXPECT_TRUE(white(left + 14, baseline - 19));
        EXPECT_FALSE(white(left + 19, baseline - 10));  // the gap to the next block
    }
    EXPECT_EQ(shim::lastQuadBatchDeviceDraws(), 3);
}

// The number of bytes in which two read-backs differ.
std::size_t differingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return a.size() + b.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
}

TEST_F(GlyphAtlas, KeptLabelsDrawTheSamePixelsAndANewTextShowsAtOnce) {
    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    shim::captureBitmapFont("Galvorine_11", font.provider());
    const std::vector<std::uint8_t> first = drawWithLibrary();  // glyphs made
    drawWithLibrary();                                          // labels kept
    ASSERT_EQ(shim::labelRunCount(), 4u);
    const std::vector<std::uint8_t> kept = drawWithLibrary();
    EXPECT_EQ(differingBytes(kept, first), 0u);
    EXPECT_EQ(shim::lastQuadBatchDeviceDraws(), 3);

    player.root->children[1]->propertyEntry(u"label") = shim::NodeValue::fromString(u"Quit");
    const std::vector<std::uint8_t> changed = drawWithLibrary();
    shim::forgetLabelRunsForTesting();
    const std::vector<std::uint8_t> laidOut = drawWithLibrary();
    EXPECT_GT(differingBytes(changed, kept), 100u);
    EXPECT_EQ(differingBytes(changed, laidOut), 0u);
}

// The game moves to another device after the labels were kept: they are
// drawn there from glyphs made on it, pixel for pixel as before.
TEST_F(GlyphAtlas, KeptLabelsAreDrawnAgainOnTheGamesNextDevice) {
    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    shim::captureBitmapFont("Galvorine_11", font.provider());
    drawWithLibrary();
    drawWithLibrary();
    ASSERT_EQ(shim::labelRunCount(), 4u);
    const std::vector<std::uint8_t> kept = drawWithLibrary();

    refhost::Device next;
    ASSERT_TRUE(next.create());
    refhost::ReferenceGDraw nextTable(next.device, next.context);
    refhost::RenderTarget nextTarget;
    ASSERT_TRUE(nextTarget.create(next.device, kWidth, kHeight));
    shim::shimState().installGDraw(nextTable.table());
    auto drawOnNext = [&] {
        nextTarget.bind(next.context);
        nextTarget.clear(next.context, 0.0f, 0.1f, 0.3f, 1.0f);
        shim::drawScene(&player);
        return nextTarget.readBack(next.device, next.context);
    };
    EXPECT_EQ(differingBytes(drawOnNext(), kept), 0u);
    drawOnNext();  // kept again, on this device
    EXPECT_EQ(differingBytes(drawOnNext(), kept), 0u);
    EXPECT_EQ(shim::lastQuadBatchDeviceDraws(), 3);
}

}  // namespace
