// The captured bitmap font: ranking of offers, the glyph cache and the
// geometry of laid-out text.
#include <gtest/gtest.h>

#include "bitmap_text.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

using shim::bitmapFontCaptured;
using shim::captureBitmapFont;
using shim::capturedFont;

TEST(FontRank, RanksOnlyExactNames) {
    EXPECT_EQ(shim::fontRank("Galvorine_11"), 3);
    EXPECT_EQ(shim::fontRank("Galvorine_7"), 2);
    EXPECT_EQ(shim::fontRank("Galvorine_Unicode_Bitmap"), 1);
    EXPECT_EQ(shim::fontRank("Galvorine_11b"), 0);
    EXPECT_EQ(shim::fontRank("galvorine_11"), 0);
    EXPECT_EQ(shim::fontRank(""), 0);
}

TEST_F(RenderTest, CaptureKeepsTheFirstOfferAndOnlyStrictlyHigherRanks) {
    FakeFont a, b, c, d;
    a.ascent = 0.5f;
    LogTail log;
    captureBitmapFont("SomeFont", a.provider());
    EXPECT_TRUE(bitmapFontCaptured());
    EXPECT_TRUE(log.contains(
        "text: captured bitmap font provider 'SomeFont' (5 glyphs, rank 0, ascent 0.50)"));
    captureBitmapFont("Other", b.provider());  // rank 0 again: ignored
    EXPECT_EQ(capturedFont().provider.providerContext, &a);
    captureBitmapFont("Galvorine_11", c.provider());
    EXPECT_EQ(capturedFont().provider.providerContext, &c);
    captureBitmapFont("Galvorine_7", d.provider());   // lower: ignored
    captureBitmapFont("Galvorine_11", d.provider());  // same: ignored
    EXPECT_EQ(capturedFont().provider.providerContext, &c);
    EXPECT_EQ(capturedFont().rank, 3);
    EXPECT_EQ(a.metricsCalls + c.metricsCalls, 2);
    EXPECT_EQ(b.metricsCalls + d.metricsCalls, 0);
}

TEST_F(RenderTest, CapturingEmptiesTheGlyphCache) {
    FakeFont a, c;
    captureBitmapFont("Galvorine_7", a.provider());
    shim::drawText(u"A", 0, 0, 8, {});
    EXPECT_EQ(capturedFont().glyphs.size(), 1u);
    captureBitmapFont("Galvorine_11", c.provider());
    EXPECT_TRUE(capturedFont().glyphs.empty());
}

TEST_F(RenderTest, GlyphsBecomeQuadsAtTheirOffsetsScaledToTheTextSize) {
    FakeFont f;  // ascent 0.75
    captureBitmapFont("Galvorine_11", f.provider());
    quads.isReady = true;
    const shim::QuadTint colour{0.5f, 0.5f, 0.5f, 0.5f};
    // 'A' advance 0.5, ' ' blank 0.3, 'x' no glyph, 'B' 0.25, tab and NBSP advance 1.
    const float pen = shim::drawText(u"A x\tB\u00A0A", 10, 20, 22, colour);
    EXPECT_FLOAT_EQ(pen, (0.5f + 0.3f + 1.0f + 0.25f + 1.0f + 0.5f) * 22);
    EXPECT_FLOAT_EQ(shim::measureText(u"A x\tB\u00A0A", 22), pen);
    ASSERT_EQ(quads.quads.size(), 3u);
    const float baseline = 20 + 0.75f * 22;
    const float s = 22.0f / 8.0f;  // bitmap pixels to display pixels
    const shim::RecordedQuad& a = quads.quads[0];
    EXPECT_FLOAT_EQ(a.x, 10 + 1 * s);
    EXPECT_FLOAT_EQ(a.y, baseline - 7 * s);
    EXPECT_FLOAT_EQ(a.w, 4 * s);
    EXPECT_FLOAT_EQ(a.h, 22);  // 8 pixels high at scale 8, size 22
    EXPECT_EQ(a.tint.a, 0.5f);
    EXPECT_FALSE(a.alphaOnly);
    const shim::RecordedQuad& b = quads.quads[1];  // scale 0 counts as 1
    EXPECT_FLOAT_EQ(b.x, 10 + (0.5f + 0.3f + 1.0f) * 22);
    EXPECT_FLOAT_EQ(b.w, 2 * 22.0f);
    EXPECT_EQ(quads.quads[2].view, a.view);  // cached: the same texture again
    EXPECT_EQ(f.bitmapCalls, 4);             // A, B, tab, NBSP: once each
    EXPECT_EQ(f.releaseCalls, 4);

    // The glyph texture is the coverage as white premultiplied RGBA.
    const FakeTexture& glyphA = gdraw.textures.front();
    ASSERT_EQ(glyphA.width, 4);
    ASSERT_EQ(glyphA.height, 8);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(glyphA.pixels[(j * 4 + i) * 4 + k], j * 16 + i) << i << "," << j;
}

// A provider without a metrics callback marks the ascent invalid: text is laid
// out with 0.8, while the ascent stored from an earlier provider is kept and
// is what the capture line shows.
TEST_F(RenderTest, AscentDefaultsWithoutMetricsCallback) {
    FakeFont first, f;
    first.ascent = 0.6f;
    captureBitmapFont("Galvorine_7", first.provider());
    BitmapFontProvider p = f.provider();
    p.fontMetricsFn = nullptr;
    LogTail log;
    captureBitmapFont("Galvorine_11", p);
    EXPECT_TRUE(log.contains(
        "text: captured bitmap font provider 'Galvorine_11' (5 glyphs, rank 3, ascent 0.60)"))
        << log.text();
    EXPECT_FALSE(capturedFont().ascentValid);
    quads.isReady = true;
    shim::drawText(u"A", 0, 0, 8, {});
    ASSERT_EQ(quads.quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads.quads[0].y, 0.8f * 8 - 7);
}

TEST_F(RenderTest, BrokenGlyphsDrawNothingButStillAdvance) {
    struct Case {
        const char* what;
        std::int32_t w, h, stride;
        bool fails;
    } cases[] = {
        {"zero width", 0, 8, 5, false},         {"negative height", 4, -8, 5, false},
        {"zero stride", 4, 8, 0, false},        {"negative stride", 4, 8, -5, false},
        {"stride below width", 4, 8, 3, false}, {"enormous width", 100000, 1, 100000, false},
        {"bitmap call fails", 4, 8, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shim::resetCapturedFontForTesting();
        quads.quads.clear();
        FakeFont f;
        f.aWidth = c.w;
        f.aHeight = c.h;
        f.aStride = c.stride;
        f.bitmapFails = c.fails;
        captureBitmapFont("Galvorine_11", f.provider());
        quads.isReady = true;
        EXPECT_FLOAT_EQ(shim::drawText(u"AB", 0, 0, 10, {}), (0.5f + 0.25f) * 10);
        EXPECT_EQ(quads.quads.size(), c.fails ? 0u : 1u);  // B still drawn
    }
}

TEST_F(RenderTest, MissingCallbacksLeaveGlyphsUnresolved) {
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE(missing);
        shim::resetCapturedFontForTesting();
        quads.quads.clear();
        FakeFont f;
        BitmapFontProvider p = f.provider();
        if (missing == 0) p.glyphIndexFn = nullptr;
        if (missing == 1) p.glyphMetricsFn = nullptr;
        if (missing == 2) p.glyphBitmapFn = nullptr;
        captureBitmapFont("Galvorine_11", p);
        quads.isReady = true;
        // Measuring needs only the index and metrics callbacks.
        EXPECT_FLOAT_EQ(shim::measureText(u"AB", 10), missing == 2 ? 7.5f : 0.0f);
        EXPECT_EQ(shim::drawText(u"AB", 0, 0, 10, {}), 0.0f);
        EXPECT_TRUE(quads.quads.empty());
        // The unresolved entries are cached now and measure 0 from then on.
        EXPECT_EQ(shim::measureText(u"AB", 10), 0.0f);
    }
    // Optional callbacks may all be absent.
    shim::resetCapturedFontForTesting();
    FakeFont f;
    BitmapFontProvider p = f.provider();
    p.glyphBlankFn = nullptr;
    p.glyphHasBitmapFn = nullptr;
    p.glyphBitmapReleaseFn = nullptr;
    captureBitmapFont("Galvorine_11", p);
    EXPECT_FLOAT_EQ(shim::drawText(u"A B", 0, 0, 10, {}), (0.5f + 0.3f + 0.25f) * 10);
    EXPECT_EQ(quads.quads.size(), 2u);  // the space advances only
}

TEST_F(RenderTest, NoTextWithoutFontOrTable) {
    quads.isReady = true;
    EXPECT_EQ(shim::measureText(u"AB", 10), 0.0f);
    EXPECT_EQ(shim::drawText(u"AB", 0, 0, 10, {}), 0.0f);
    FakeFont f;
    captureBitmapFont("Galvorine_11", f.provider());
    shim::shimState().gdraw = nullptr;
    EXPECT_EQ(shim::drawText(u"AB", 0, 0, 10, {}), 0.0f);
    EXPECT_TRUE(quads.quads.empty());
    EXPECT_EQ(f.bitmapCalls, 0);
    EXPECT_EQ(shim::drawText(u"", 0, 0, 10, {}), 0.0f);
}

TEST_F(RenderTest, MeasuringNeverFillsTheCache) {
    FakeFont f;
    captureBitmapFont("Galvorine_11", f.provider());
    EXPECT_FLOAT_EQ(shim::measureText(u"AxB", 4), 3.0f);
    EXPECT_TRUE(capturedFont().glyphs.empty());
    EXPECT_EQ(f.bitmapCalls, 0);
}

}  // namespace
}  // namespace rendertest
