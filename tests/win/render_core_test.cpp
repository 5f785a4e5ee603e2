// Scene drawing on a real Direct3D 11 device (Wine's software rasteriser):
// trees built with the node API are drawn into a render target that is read
// back and checked pixel by pixel, with a small tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bitmap_text.h"
#include "fonts.h"
#include "player.h"
#include "png_writer.h"
#include "quad_renderer.h"
#include "reference_gdraw.h"
#include "scene_drawing.h"
#include "shim_state.h"
#include "texture_cache.h"

namespace {

using shim::NodeRef;
using shim::NodeValue;

// Channels run from 0 to 255 in the byte order of writeImage and px, red first and alpha last. As
// ints they stream as numbers in a failure message, where unsigned char would print as characters.
struct Rgba {
    int r, g, b, a;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The device lives for the whole program: the library's pipeline binds to
// the device of the first texture it sees, for the life of the process.
refhost::Device* g_device = nullptr;
// Made together with g_device and kept for the whole run. A test that turns on one of its failure
// flags, or makes another table current, has to put it back, because later tests share it.
refhost::ReferenceGDraw* g_gdraw = nullptr;

// Writes a w x h PNG of one colour with straight alpha; drawing turns it into premultiplied
// pixels. The function returns void because ASSERT_TRUE needs that, and a failed assertion leaves
// this helper without stopping the test that called it.
void writeImage(const char* path, int w, int h, Rgba c) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<unsigned char>(c.r);
        px[i + 1] = static_cast<unsigned char>(c.g);
        px[i + 2] = static_cast<unsigned char>(c.b);
        px[i + 3] = static_cast<unsigned char>(c.a);
    }
    ASSERT_TRUE(pngwriter::writePng(path, w, h, px));
}

// Common setup for the pixel tests. A test makes a target, sets the sizes, hangs nodes under
// player.root, calls drawAndRead and then checks single pixels; the target has to be bound before
// the draw, since the scene goes to whatever target is bound.
class PixelTest : public testing::Test {
protected:
    // The null check keeps the first device when the suite is set up again in the same process, as
    // with --gtest_repeat.
    static void SetUpTestSuite() {
        if (g_device == nullptr) {
            g_device = new refhost::Device();
            ASSERT_TRUE(g_device->create());
            g_gdraw = new refhost::ReferenceGDraw(g_device->device, g_device->context);
        }
    }
    // The shim's state belongs to the process and not to the fixture, so it is reset here before
    // the table, the root node and the common image are put in place.
    void SetUp() override {
        ASSERT_NE(g_device, nullptr);
        // Tests reuse file names such as white4.png, so textures from an earlier test must not
        // answer for this one.
        shim::resetTextureCachesForTesting();
        shim::resetCapturedFontForTesting();
        shim::resetSceneDrawingForTesting();
        // Set for every test, because TearDown clears the pointer again.
        shim::shimState().gdraw = g_gdraw->table();
        player.root = shim::makeObjectNode();
        player.sceneName = "PixelScene";
        writeImage("white4.png", 4, 4, {255, 255, 255, 255});
    }
    void TearDown() override { shim::shimState().gdraw = nullptr; }

    // A target of w x h, bound with a full viewport and cleared.
    void makeTarget(int w, int h, float r, float g, float b, float a = 1.0f) {
        // Replaces an earlier target of the same test. Alpha defaults to 1, so the backdrop is
        // opaque and a blended result is expected to read back with alpha 255.
        target = std::make_unique<refhost::RenderTarget>();
        ASSERT_TRUE(target->create(g_device->device, w, h));
        target->bind(g_device->context);
        target->clear(g_device->context, r, g, b, a);
    }
    // Node positions are in stage units and the display is in pixels; their ratio is the stage
    // scale. A 32 x 32 stage on a 64 x 64 display doubles everything, so x = 5 lands on pixel 10.
    void setSizes(int stageW, int stageH, int displayW, int displayH) {
        player.stageWidth = stageW;
        player.stageHeight = stageH;
        player.displayWidth = displayW;
        player.displayHeight = displayH;
    }
    // The pixels are a copy taken after the draw. Checks see the old picture until the next read,
    // even when the target has been cleared or drawn on since.
    void drawAndRead() {
        shim::drawScene(&player);
        read();
    }
    // Separate from drawAndRead for tests that draw quads directly, or that look at the context
    // between the draw and the readback.
    void read() { pixels = target->readBack(g_device->device, g_device->context); }
    // Rows are packed without padding, four bytes to a pixel: in a target 64 wide, pixel (14, 14)
    // starts at byte (14 x 64 + 14) x 4 = 3640. The coordinates are not checked, and read must
    // have run first.
    Rgba px(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * target->width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // The position is relative to the parent. Without an image the node merely groups its children
    // or carries a label. The returned reference lets the test set alpha, scale or properties
    // before the draw.
    NodeRef addNode(const NodeRef& parent, double x, double y, const char* image = "") {
        NodeRef n = shim::makeObjectNode();
        n->x = x;
        n->y = y;
        n->image = image;
        parent->appendChild(n);
        return n;
    }

    YoxiPlayer player;
    // px takes the row width from this target, so it has to be the one that pixels was read from.
    std::unique_ptr<refhost::RenderTarget> target;
    std::vector<std::uint8_t> pixels;
};

// A macro and not a function, so that a failure is reported at the line of the test. A tolerance
// of 2 per channel absorbs rounding in blending and colour conversion. A braced colour needs
// parentheses around it, or its commas would split it into several macro arguments.
#define EXPECT_PIXEL(x, y, expected)                                                         \
    do {                                                                                     \
        const Rgba got_ = px(x, y);                                                          \
        const Rgba want_ = expected;                                                         \
        EXPECT_TRUE(std::abs(got_.r - want_.r) <= 2 && std::abs(got_.g - want_.g) <= 2 &&    \
                    std::abs(got_.b - want_.b) <= 2 && std::abs(got_.a - want_.a) <= 2)      \
            << "pixel (" << (x) << ", " << (y) << ") is " << got_ << ", expected " << want_; \
    } while (0)

// The clear colour (0, 0, 1, 1) as bytes: where a test clears to blue, finding it means that
// nothing was drawn there.
const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

TEST_F(PixelTest, ImageQuadBlendsItsPremultipliedPixels) {
    // Alpha 128 is about 0.502, so the colour premultiplies to (100, 50, 25). Blue then becomes 25
    // + 255 x 0.498 = 152; without the premultiplying it would be 50 + 127 = 177, far outside the
    // tolerance.
    writeImage("semi.png", 8, 8, {200, 100, 50, 128});
    makeTarget(64, 64, 0, 0, 1);
    setSizes(64, 64, 64, 64);
    addNode(player.root, 10, 10, "semi.png");
    drawAndRead();
    // (100, 50, 25, 128) over opaque blue with ONE, INV_SRC_ALPHA.
    EXPECT_PIXEL(14, 14, (Rgba{100, 50, 152, 255}));
    // The 8 x 8 image at 10 covers pixels 10 to 17. The first and last of them are checked along
    // with their neighbours 9 and 18, so a shift or stretch by one pixel shows.
    EXPECT_PIXEL(10, 10, (Rgba{100, 50, 152, 255}));
    EXPECT_PIXEL(17, 17, (Rgba{100, 50, 152, 255}));
    EXPECT_PIXEL(9, 14, kBlue);
    EXPECT_PIXEL(18, 14, kBlue);
}

TEST_F(PixelTest, TintedSolidQuadWithoutTexture) {
    makeTarget(32, 32, 0, 0, 1);
    // An earlier test may have set up the renderer already. When this test runs alone, a 1 x 1
    // white texture supplies the device to set it up on. The temporary vector lives until the
    // whole expression has been evaluated, so its data pointer holds during the call.
    ASSERT_TRUE(
        shim::quadRendererReady() ||
        shim::initQuadRenderer(
            shim::textureFromPixels(std::vector<std::uint8_t>(4, 255).data(), 1, 1)->texture));
    shim::beginQuads(32, 32);
    // With no texture the tint alone gives the colour, and it is already premultiplied: half red
    // over blue is 0.5 x 255 = 128 red and 255 x (1 - 0.5) = 127 blue. The last two sizes are
    // width and height, so the quad covers pixels 4 to 11.
    shim::drawQuad(nullptr, 4, 4, 8, 8, shim::QuadTint{0.5f, 0, 0, 0.5f}, false);
    shim::endQuads();
    read();
    EXPECT_PIXEL(8, 8, (Rgba{128, 0, 127, 255}));
    EXPECT_PIXEL(3, 8, kBlue);
    EXPECT_PIXEL(12, 8, kBlue);
}

// The parent has no image of its own, but its position and alpha reach both children. The first
// lands at (4, 4) with alpha 0.25, which makes white over black 64; the second lands at (12, 4)
// with the parent's 0.5 alone, which makes 128.
TEST_F(PixelTest, FadedSubtreeMultipliesAlphaDownTheTree) {
    makeTarget(32, 32, 0, 0, 0);
    setSizes(32, 32, 32, 32);
    NodeRef parent = addNode(player.root, 2, 2);
    parent->alpha = 0.5;
    NodeRef child = addNode(parent, 2, 2, "white4.png");
    child->alpha = 0.5;
    addNode(parent, 10, 2, "white4.png");
    drawAndRead();
    EXPECT_PIXEL(5, 5, (Rgba{64, 64, 64, 255}));      // 0.5 x 0.5
    EXPECT_PIXEL(13, 5, (Rgba{128, 128, 128, 255}));  // 0.5
    EXPECT_PIXEL(1, 1, kBlack);
}

// Position and size are both doubled: the 4 x 4 image at (5, 5) covers pixels 10 to 17 each way.
// Scaling the position alone would leave (17, 17) blue.
TEST_F(PixelTest, StageIsScaledToTheDisplay) {
    makeTarget(64, 64, 0, 0, 1);
    setSizes(32, 32, 64, 64);
    addNode(player.root, 5, 5, "white4.png");
    drawAndRead();
    EXPECT_PIXEL(10, 10, kWhite);
    EXPECT_PIXEL(17, 17, kWhite);
    EXPECT_PIXEL(9, 12, kBlue);
    EXPECT_PIXEL(18, 12, kBlue);
    EXPECT_PIXEL(12, 18, kBlue);
}

TEST_F(PixelTest, ListItemInsideAScaledParentKeepsDisplayPixels) {
    makeTarget(64, 64, 0, 0, 1);
    setSizes(32, 32, 64, 64);  // stage scale 2
    NodeRef list = addNode(player.root, 4, 4);
    // Must have no effect on the item. If this scale and the stage scale applied to its offset,
    // the item would start at x = 8 + 10 x 2 x 1.5 = 38 instead of 18.
    list->scaleX = 1.5;
    NodeRef item = addNode(list, 10, 10, "white4.png");
    // The property marks the node as a list item by being there; the number 0 is enough.
    item->propertyEntry(u"__listItem") = NodeValue::fromNumber(0);
    drawAndRead();
    // Parent at (8, 8); the item 10 display pixels further, 4 x 4 pixels.
    EXPECT_PIXEL(18, 18, kWhite);
    EXPECT_PIXEL(21, 21, kWhite);
    EXPECT_PIXEL(17, 19, kBlue);
    EXPECT_PIXEL(22, 19, kBlue);
    EXPECT_PIXEL(19, 22, kBlue);
}

// A font whose only glyph 'A' is a solid 8 x 8 block at pixel scale 8,
// advance 1 and ascent 1: at text size E it covers exactly E x E pixels
// from the label's top-left corner.
struct BlockFont {
    // One byte of coverage per pixel, all full, so the glyph has no soft edges and its outermost
    // pixels can be checked exactly.
    unsigned char block[64];
    BlockFont() { std::memset(block, 255, sizeof block); }
    // The callbacks are lambdas without captures, which convert to plain function pointers; the
    // one that needs the block finds it through the context pointer. That pointer is this object,
    // so the font has to outlive all drawing with the provider.
    BitmapFontProvider provider() {
        BitmapFontProvider p{};
        p.fontMetricsFn = [](void*, FontMetricsRecord* out) {
            out->ascent = 1.0f;
            return out;
        };
        // Any character but 'A' answers -1, meaning no glyph.
        p.glyphIndexFn = [](void*, uint32_t u) { return u == 'A' ? 1 : -1; };
        p.glyphMetricsFn = [](void*, int32_t, GlyphMetricsRecord* out) {
            out->advance = 1.0f;
            return out;
        };
        // Hands out the same block whatever size is asked for, and pixelScale lets the caller
        // scale it: at text size 22 the block becomes 8 x 22 / 8 = 22 pixels. The offset of -8
        // puts its top one em above the baseline, which cancels the ascent of 1 and leaves the
        // glyph at the label's top.
        p.glyphBitmapFn = [](void* c, int32_t, float, GlyphBitmapRecord* out) {
            out->pixels = static_cast<BlockFont*>(c)->block;
            out->width = out->height = out->stride = 8;
            out->offsetY = -8;
            out->pixelScale = 8.0f;
            return 1;
        };
        p.providerContext = this;
        return p;
    }
};

// The highlight reaches 14 pixels beyond the text at the sides and 6 above and below: 40 - 14 = 26
// to 40 + 22 + 14 = 76 across, and 34 to 68 down.
TEST_F(PixelTest, FocusedLabelSitsOnItsHighlight) {
    BlockFont font;
    shim::captureBitmapFont("Galvorine_11", font.provider());
    makeTarget(128, 96, 0, 0, 0);
    setSizes(128, 96, 128, 96);
    NodeRef button = addNode(player.root, 40, 40);
    button->propertyEntry(u"label") = NodeValue::fromString(u"A");
    button->propertyEntry(u"__focused") = NodeValue::fromBoolean(true);
    drawAndRead();
    // Text 22 x 22 at (40, 40); highlight (26, 34) to (76, 68).
    const Rgba highlight{71, 107, 191, 255};
    EXPECT_PIXEL(50, 50, (Rgba{255, 255, 82, 255}));
    EXPECT_PIXEL(40, 40, (Rgba{255, 255, 82, 255}));
    EXPECT_PIXEL(61, 61, (Rgba{255, 255, 82, 255}));
    // Points just inside two opposite corners of the box, then one to the right of the glyph. The
    // black checks that follow lie just outside its four sides, leaving a pixel of slack at the
    // right and bottom.
    EXPECT_PIXEL(27, 35, highlight);
    EXPECT_PIXEL(75, 67, highlight);
    EXPECT_PIXEL(64, 50, highlight);
    EXPECT_PIXEL(25, 50, kBlack);
    EXPECT_PIXEL(77, 50, kBlack);
    EXPECT_PIXEL(50, 33, kBlack);
    EXPECT_PIXEL(50, 69, kBlack);

    // Without focus: white text, no highlight.
    button->propertyEntry(u"__focused") = NodeValue::fromBoolean(false);
    // Drawing blends over what is there, so without this clear the old highlight would still show
    // at (30, 50).
    target->clear(g_device->context, 0, 0, 0, 1);
    drawAndRead();
    EXPECT_PIXEL(50, 50, kWhite);
    EXPECT_PIXEL(30, 50, kBlack);
}

// The scale follows the display size and not the target size, so the 4 x 4 image keeps its size
// and covers (18, 8) to (21, 11).
TEST_F(PixelTest, DisplayIsCentredInALargerTarget) {
    makeTarget(100, 80, 0, 0, 1);
    setSizes(64, 64, 64, 64);
    addNode(player.root, 0, 0, "white4.png");
    drawAndRead();
    // Offset ((100 - 64) / 2, (80 - 64) / 2) = (18, 8).
    EXPECT_PIXEL(18, 8, kWhite);
    EXPECT_PIXEL(21, 11, kWhite);
    EXPECT_PIXEL(17, 9, kBlue);
    EXPECT_PIXEL(19, 7, kBlue);
    EXPECT_PIXEL(22, 12, kBlue);
}

TEST_F(PixelTest, GamesTargetDepthViewAndViewportAreRestored) {
    makeTarget(64, 64, 0, 0, 1);
    setSizes(64, 64, 64, 64);
    addNode(player.root, 0, 0, "white4.png");
    ID3D11Device* dev = g_device->device;
    ID3D11DeviceContext* ctx = g_device->context;

    D3D11_TEXTURE2D_DESC dd{};
    dd.Width = dd.Height = 64;
    dd.MipLevels = dd.ArraySize = 1;
    dd.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    dd.SampleDesc.Count = 1;
    dd.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    ID3D11Texture2D* depth = nullptr;
    ID3D11DepthStencilView* dsv = nullptr;
    ASSERT_HRESULT_SUCCEEDED(dev->CreateTexture2D(&dd, nullptr, &depth));
    ASSERT_HRESULT_SUCCEEDED(dev->CreateDepthStencilView(depth, nullptr, &dsv));
    // Bound with a depth view, so that a restore that brings back just the colour target is
    // noticed.
    ctx->OMSetRenderTargets(1, &target->view, dsv);
    // The six values all differ and none is a default, so a field that is lost or swapped fails
    // its own check below.
    const D3D11_VIEWPORT gameViewport{5, 6, 30, 40, 0.25f, 0.75f};
    ctx->RSSetViewports(1, &gameViewport);

    drawAndRead();
    // Under the game's viewport the image could not start before (5, 6), and this pixel would have
    // stayed blue.
    EXPECT_PIXEL(2, 2, kWhite);  // drawn with the library's own full viewport

    ID3D11RenderTargetView* rtvAfter = nullptr;
    ID3D11DepthStencilView* dsvAfter = nullptr;
    // The getters add a reference to what they return, which is why both views are released after
    // the comparison.
    ctx->OMGetRenderTargets(1, &rtvAfter, &dsvAfter);
    EXPECT_EQ(rtvAfter, target->view);
    EXPECT_EQ(dsvAfter, dsv);
    refhost::release(rtvAfter);
    refhost::release(dsvAfter);
    // The count goes in as the room in the array and comes out as the number of viewports bound.
    UINT count = 1;
    D3D11_VIEWPORT after{};
    ctx->RSGetViewports(&count, &after);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(after.TopLeftX, 5.0f);
    EXPECT_EQ(after.TopLeftY, 6.0f);
    EXPECT_EQ(after.Width, 30.0f);
    EXPECT_EQ(after.Height, 40.0f);
    EXPECT_EQ(after.MinDepth, 0.25f);
    EXPECT_EQ(after.MaxDepth, 0.75f);

    // Without a viewport of the game's, none is restored: the library's stays.
    ctx->OMSetRenderTargets(1, &target->view, nullptr);
    // Unbinds all viewports; the query below confirms the starting point of zero before the draw.
    ctx->RSSetViewports(0, nullptr);
    UINT before = 1;
    D3D11_VIEWPORT ignored{};
    ctx->RSGetViewports(&before, &ignored);
    ASSERT_EQ(before, 0u);
    drawAndRead();
    EXPECT_PIXEL(2, 2, kWhite);
    // Has to be set again because the call above overwrote it, and a zero here would offer no room
    // for a viewport.
    count = 1;
    ctx->RSGetViewports(&count, &after);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(after.TopLeftX, 0.0f);
    EXPECT_EQ(after.Width, 64.0f);
    EXPECT_EQ(after.Height, 64.0f);

    refhost::release(dsv);
    refhost::release(depth);
}

TEST_F(PixelTest, NoTargetBoundDrawsNothingAndKeepsNoneBound) {
    makeTarget(32, 32, 0, 0, 1);
    setSizes(32, 32, 32, 32);
    addNode(player.root, 0, 0, "white4.png");
    ID3D11RenderTargetView* none = nullptr;
    // An array of one null view: the target made above exists but is no longer bound. It keeps its
    // blue, so a draw that reached it anyway would show.
    g_device->context->OMSetRenderTargets(1, &none, nullptr);
    // Called directly, so the bound target is queried before the readback uses the context.
    shim::drawScene(&player);
    ID3D11RenderTargetView* rtvAfter = nullptr;
    g_device->context->OMGetRenderTargets(1, &rtvAfter, nullptr);
    EXPECT_EQ(rtvAfter, nullptr);
    refhost::release(rtvAfter);
    read();
    EXPECT_PIXEL(1, 1, kBlue);
}

TEST_F(PixelTest, BrokenImagesAreSkippedAndTheRestIsDrawn) {
    {
        std::FILE* f = std::fopen("broken.png", "wb");
        ASSERT_NE(f, nullptr);
        // Begins with the standard PNG signature and goes on with junk, so the file is
        // recognisable as a PNG but cannot be decoded.
        std::fputs("\x89PNG\r\n\x1a\n not really", f);
        std::fclose(f);
    }
    makeTarget(32, 32, 0, 0, 1);
    setSizes(32, 32, 32, 32);
    shim::drawScene(&player);  // the pipeline is made before the table fails
    addNode(player.root, 0, 0, "broken.png");
    addNode(player.root, 8, 0, "missing.png");
    addNode(player.root, 16, 0, "white4.png");
    // Turned on before any image of this test has been loaded, so the two good files fail along
    // with the bad ones.
    g_gdraw->failClose = true;
    addNode(player.root, 24, 0, "white4b.png");
    writeImage("white4b.png", 4, 4, {255, 255, 255, 255});
    drawAndRead();
    // The table is shared by the whole program, so the flag must not stay on for the next draw or
    // the next test.
    g_gdraw->failClose = false;
    EXPECT_PIXEL(1, 1, kBlue);
    EXPECT_PIXEL(9, 1, kBlue);
    EXPECT_PIXEL(25, 1, kBlue);
    // white4.png failed too: the table refused every texture of this draw...
    shim::resetTextureCachesForTesting();
    target->clear(g_device->context, 0, 0, 1, 1);
    drawAndRead();
    // ...and with a working table again, the good images appear.
    EXPECT_PIXEL(17, 1, kWhite);
    // The file that was written after its node was added loads as well, while the broken one next
    // leaves its place blue.
    EXPECT_PIXEL(25, 1, kWhite);
    EXPECT_PIXEL(1, 1, kBlue);
}

}  // namespace

#include "truetype_font_provider.h"

namespace {

// Glyphs of a real TrueType font (rasterised by the game's provider) stay
// inside the highlight box that the measured width and text size give.
TEST_F(PixelTest, RealFontLabelLiesInsideItsHighlight) {
    // Wine maps drive Z: to the root of the Unix file system, so this loads the font installed on
    // the host. The test stops here if the font is absent.
    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    shim::captureBitmapFont("Galvorine_11", font.provider());
    makeTarget(320, 120, 0, 0, 0);
    setSizes(320, 120, 320, 120);
    NodeRef button = addNode(player.root, 40, 40);
    button->propertyEntry(u"label") = NodeValue::fromString(u"Quit gently, Wj\u00e9!");
    button->propertyEntry(u"__focused") = NodeValue::fromBoolean(true);
    drawAndRead();
    // Written so that the picture can be looked at; the result is not checked.
    pngwriter::writePng("label.png", target->width, target->height, pixels);

    // Measures the same string at the label's text size of 22, so the box below is derived
    // separately from the drawing. The lower bound catches a measurement that failed and would
    // make the box meaningless.
    const float width = shim::measureText(u"Quit gently, Wj\u00e9!", 22);
    ASSERT_GT(width, 100.0f);
    const int left = 40 - 14, top = 40 - 6;
    // The cast drops the fraction of the width, so the test for inside allows one more pixel at
    // the right and bottom edges.
    const int right = 40 + static_cast<int>(width) + 14, bottom = 40 + 22 + 6;
    int textPixels = 0;
    for (int y = 0; y < target->height; ++y) {
        for (int x = 0; x < target->width; ++x) {
            const Rgba c = px(x, y);
            const bool inside = x >= left && x < right + 1 && y >= top && y < bottom + 1;
            if (!inside) {
                // The backdrop is exactly black, so any drawn pixel outside the box, however
                // faint, makes the sum positive.
                ASSERT_EQ(c.r + c.g + c.b, 0) << "pixel (" << x << ", " << y << ") outside the box";
            } else if (c.r > 200 && c.g > 200) {
                ++textPixels;  // yellow text over the blue highlight
                // Text may stray two pixels past its measured ends, which leaves room for glyph
                // edges but not for running into the 14 pixels of padding.
                ASSERT_GE(x, 40 - 2);
                ASSERT_LE(x, 40 + static_cast<int>(width) + 2);
            }
        }
    }
    // Without a minimum the loop would also pass when the highlight is drawn and the text is
    // missing.
    EXPECT_GT(textPixels, 150);
}

}  // namespace

#include <d3dcompiler.h>

namespace {

// The game's own pipeline: a shader pair with an input layout, and one
// distinctive object or value of every kind the library's quads bind.
struct GamesPipeline {
    // All members start as null, so a create that stops halfway leaves the rest null for the
    // destructor.
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11InputLayout* layout = nullptr;
    ID3D11Buffer* vsConstants = nullptr;
    ID3D11Buffer* psConstants = nullptr;
    ID3D11SamplerState* sampler = nullptr;
    ID3D11Texture2D* texture = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    ID3D11RasterizerState* rasterizer = nullptr;
    ID3D11DepthStencilState* depthStencil = nullptr;
    ID3D11BlendState* blend = nullptr;

    // Each step runs only while ok holds, so the first failure skips the remaining creations and
    // the result is false.
    bool create(ID3D11Device* device) {
        static const char kHlsl[] =
            "float4 vs_main(float2 p : POSITION) : SV_Position { return float4(p, 0, 1); }\n"
            "float4 ps_main() : SV_Target { return float4(1, 0, 1, 1); }\n";
        ID3DBlob* vsCode = nullptr;
        ID3DBlob* psCode = nullptr;
        if (FAILED(D3DCompile(kHlsl, sizeof kHlsl - 1, nullptr, nullptr, nullptr, "vs_main",
                              "vs_4_0", 0, 0, &vsCode, nullptr)) ||
            FAILED(D3DCompile(kHlsl, sizeof kHlsl - 1, nullptr, nullptr, nullptr, "ps_main",
                              "ps_4_0", 0, 0, &psCode, nullptr)))
            return false;
        // The layout is checked against the vertex shader's input signature when it is created, so
        // the element must match the float2 POSITION in the source and the compiled code has to
        // stay alive until then.
        const D3D11_INPUT_ELEMENT_DESC element{
            "POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        bool ok = SUCCEEDED(device->CreateVertexShader(vsCode->GetBufferPointer(),
                                                       vsCode->GetBufferSize(), nullptr, &vs)) &&
                  SUCCEEDED(device->CreatePixelShader(psCode->GetBufferPointer(),
                                                      psCode->GetBufferSize(), nullptr, &ps)) &&
                  SUCCEEDED(device->CreateInputLayout(&element, 1, vsCode->GetBufferPointer(),
                                                      vsCode->GetBufferSize(), &layout));
        refhost::release(vsCode);
        refhost::release(psCode);

        // Constant buffer sizes must be multiples of 16 bytes. The two stages get separate
        // buffers, so a restore that mixes them up is caught.
        D3D11_BUFFER_DESC cb{};
        cb.ByteWidth = 16;
        cb.Usage = D3D11_USAGE_DEFAULT;
        cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        ok = ok && SUCCEEDED(device->CreateBuffer(&cb, nullptr, &vsConstants)) &&
             SUCCEEDED(device->CreateBuffer(&cb, nullptr, &psConstants));

        // Direct3D 11 can return an existing state object for an identical description. These
        // settings are deliberately unusual, so that the library's own sampler is not the same
        // object and a missing restore cannot go unnoticed.
        D3D11_SAMPLER_DESC sd{};
        sd.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
        sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
        sd.MaxLOD = 3.0f;
        ok = ok && SUCCEEDED(device->CreateSamplerState(&sd, &sampler));

        D3D11_TEXTURE2D_DESC td{};
        td.Width = td.Height = 2;
        td.MipLevels = td.ArraySize = 1;
        td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        td.SampleDesc.Count = 1;
        td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        ok = ok && SUCCEEDED(device->CreateTexture2D(&td, nullptr, &texture)) &&
             SUCCEEDED(device->CreateShaderResourceView(texture, nullptr, &view));

        // Wireframe with front faces culled would spoil the library's filled quads, so the pixel
        // check also shows that this state was replaced during the draw.
        D3D11_RASTERIZER_DESC rd{};
        rd.FillMode = D3D11_FILL_WIREFRAME;
        rd.CullMode = D3D11_CULL_FRONT;
        rd.FrontCounterClockwise = TRUE;
        ok = ok && SUCCEEDED(device->CreateRasterizerState(&rd, &rasterizer));

        D3D11_DEPTH_STENCIL_DESC dd{};
        dd.DepthEnable = TRUE;
        dd.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL;
        dd.DepthFunc = D3D11_COMPARISON_GREATER;
        ok = ok && SUCCEEDED(device->CreateDepthStencilState(&dd, &depthStencil));

        // Uses the blend factor and writes red alone. If it stayed active, white over blue would
        // give red 0.125 x 255 = 32 and leave green at 0, not white.
        D3D11_BLEND_DESC bd{};
        bd.RenderTarget[0].BlendEnable = TRUE;
        bd.RenderTarget[0].SrcBlend = D3D11_BLEND_BLEND_FACTOR;
        bd.RenderTarget[0].DestBlend = D3D11_BLEND_ZERO;
        bd.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
        bd.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
        bd.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_ZERO;
        bd.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
        bd.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_RED;
        ok = ok && SUCCEEDED(device->CreateBlendState(&bd, &blend));
        return ok;
    }

    ~GamesPipeline() {
        refhost::release(vs);
        refhost::release(ps);
        refhost::release(layout);
        refhost::release(vsConstants);
        refhost::release(psConstants);
        refhost::release(sampler);
        refhost::release(view);
        refhost::release(texture);
        refhost::release(rasterizer);
        refhost::release(depthStencil);
        refhost::release(blend);
    }
};

// Whether a state read back from the context is the game's object; the
// reference the getter took is released.
template <class T>
bool isAndRelease(T* got, T* expected) {
    // Compares by address: an equal object created separately does not count as restored.
    const bool same = got == expected;
    if (got != nullptr) got->Release();
    return same;
}

TEST_F(PixelTest, GamesPipelineStateIsGivenBackAfterADraw) {
    makeTarget(32, 32, 0, 0, 1);
    setSizes(32, 32, 32, 32);
    addNode(player.root, 4, 4, "white4.png");
    GamesPipeline game;
    ASSERT_TRUE(game.create(g_device->device));
    ID3D11DeviceContext* ctx = g_device->context;
    // None of these three is a default, which would be factors of 1, a full mask and reference 0,
    // so a reset to defaults is told apart from a restore.
    const float gameBlendFactor[4] = {0.125f, 0.25f, 0.5f, 0.75f};
    const UINT gameSampleMask = 0x0000000Fu;
    const UINT gameStencilRef = 7;

    ctx->IASetInputLayout(game.layout);
    ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
    ctx->VSSetShader(game.vs, nullptr, 0);
    ctx->PSSetShader(game.ps, nullptr, 0);
    ctx->VSSetConstantBuffers(0, 1, &game.vsConstants);
    ctx->PSSetConstantBuffers(0, 1, &game.psConstants);
    ctx->PSSetSamplers(0, 1, &game.sampler);
    ctx->PSSetShaderResources(0, 1, &game.view);
    ctx->RSSetState(game.rasterizer);
    ctx->OMSetDepthStencilState(game.depthStencil, gameStencilRef);
    ctx->OMSetBlendState(game.blend, gameBlendFactor, gameSampleMask);

    // Every piece of the game's state is bound by now, so the draw has to replace all that would
    // affect it and then put it back.
    drawAndRead();
    EXPECT_PIXEL(5, 5, kWhite);  // the library drew with its own state
    EXPECT_PIXEL(2, 2, kBlue);

    ID3D11InputLayout* layout = nullptr;
    ctx->IAGetInputLayout(&layout);
    EXPECT_TRUE(isAndRelease(layout, game.layout)) << "input layout";
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    ctx->IAGetPrimitiveTopology(&topology);
    EXPECT_EQ(topology, D3D11_PRIMITIVE_TOPOLOGY_LINELIST);
    ID3D11VertexShader* vs = nullptr;
    ctx->VSGetShader(&vs, nullptr, nullptr);
    EXPECT_TRUE(isAndRelease(vs, game.vs)) << "vertex shader";
    ID3D11PixelShader* ps = nullptr;
    ctx->PSGetShader(&ps, nullptr, nullptr);
    EXPECT_TRUE(isAndRelease(ps, game.ps)) << "pixel shader";
    ID3D11Buffer* buffer = nullptr;
    ctx->VSGetConstantBuffers(0, 1, &buffer);
    EXPECT_TRUE(isAndRelease(buffer, game.vsConstants)) << "vertex constant buffer 0";
    // Cleared so that the pointer from the vertex stage cannot be taken for the pixel stage's
    // answer.
    buffer = nullptr;
    ctx->PSGetConstantBuffers(0, 1, &buffer);
    EXPECT_TRUE(isAndRelease(buffer, game.psConstants)) << "pixel constant buffer 0";
    ID3D11SamplerState* sampler = nullptr;
    ctx->PSGetSamplers(0, 1, &sampler);
    EXPECT_TRUE(isAndRelease(sampler, game.sampler)) << "sampler 0";
    ID3D11ShaderResourceView* view = nullptr;
    ctx->PSGetShaderResources(0, 1, &view);
    EXPECT_TRUE(isAndRelease(view, game.view)) << "shader resource 0";
    ID3D11RasterizerState* rasterizer = nullptr;
    ctx->RSGetState(&rasterizer);
    EXPECT_TRUE(isAndRelease(rasterizer, game.rasterizer)) << "rasterizer state";
    ID3D11DepthStencilState* depthStencil = nullptr;
    UINT stencilRef = 0;
    ctx->OMGetDepthStencilState(&depthStencil, &stencilRef);
    EXPECT_TRUE(isAndRelease(depthStencil, game.depthStencil)) << "depth-stencil state";
    EXPECT_EQ(stencilRef, gameStencilRef);
    ID3D11BlendState* blend = nullptr;
    float blendFactor[4] = {};
    UINT sampleMask = 0;
    ctx->OMGetBlendState(&blend, blendFactor, &sampleMask);
    EXPECT_TRUE(isAndRelease(blend, game.blend)) << "blend state";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(blendFactor[i], gameBlendFactor[i]) << "factor " << i;
    EXPECT_EQ(sampleMask, gameSampleMask);

    // The game's target and viewport are given back as before.
    ID3D11RenderTargetView* rtv = nullptr;
    ctx->OMGetRenderTargets(1, &rtv, nullptr);
    EXPECT_TRUE(isAndRelease(rtv, target->view));
    // Drops the context's references to the game's objects and gives later tests default state. It
    // unbinds the target too, hence the bind after it.
    ctx->ClearState();
    target->bind(ctx);
}

// The game drops its device and makes another (a mode change, a lost
// device): the library draws on the new one and keeps nothing of the old.
// Last in this file: it leaves the pipeline on a device of its own until the
// next test's first draw moves it back.
TEST_F(PixelTest, ANewDeviceGetsTheSceneAndTheOldDeviceIsLetGo) {
    setSizes(32, 32, 32, 32);
    addNode(player.root, 4, 4, "white4.png");

    // Held by pointers so that the parts can be destroyed one by one, in the order the check on
    // the last reference needs.
    auto first = std::make_unique<refhost::Device>();
    ASSERT_TRUE(first->create());
    auto firstTable = std::make_unique<refhost::ReferenceGDraw>(first->device, first->context);
    shim::shimState().installGDraw(firstTable->table());
    auto firstTarget = std::make_unique<refhost::RenderTarget>();
    ASSERT_TRUE(firstTarget->create(first->device, 32, 32));
    firstTarget->bind(first->context);
    firstTarget->clear(first->context, 0, 0, 1, 1);
    shim::drawScene(&player);
    pixels = firstTarget->readBack(first->device, first->context);
    // The pixel checks read the row width from the fixture's target, so this one has to move there
    // before they run.
    target = std::move(firstTarget);
    EXPECT_PIXEL(5, 5, kWhite);
    EXPECT_PIXEL(2, 2, kBlue);

    // The game lets go of everything of the first device but one reference.
    firstTable->releaseTextures();
    firstTable.reset();
    target.reset();
    // Bound objects are kept alive by the context, and Direct3D 11 may put off destroying released
    // ones. Clearing and flushing lets them go, so they do not count against the device later.
    first->context->ClearState();
    first->context->Flush();
    refhost::release(first->context);
    // Takes over the last reference the test holds and empties the wrapper's member. While it is
    // held the old device stays alive, so the second one cannot turn up at the same address.
    ID3D11Device* firstDevice = first->device;
    first->device = nullptr;

    auto second = std::make_unique<refhost::Device>();
    ASSERT_TRUE(second->create());
    ASSERT_NE(second->device, firstDevice);
    auto secondTable = std::make_unique<refhost::ReferenceGDraw>(second->device, second->context);
    shim::shimState().installGDraw(secondTable->table());
    target = std::make_unique<refhost::RenderTarget>();
    ASSERT_TRUE(target->create(second->device, 32, 32));
    target->bind(second->context);
    // Cleared to black where the first target was blue, so the two pictures cannot be confused.
    target->clear(second->context, 0, 0, 0, 1);
    shim::drawScene(&player);
    pixels = target->readBack(second->device, second->context);
    EXPECT_PIXEL(5, 5, kWhite);  // the image, loaded again on the new device
    EXPECT_PIXEL(2, 2, kBlack);
    EXPECT_GE(secondTable->texturesMade, 2);  // the white texture and the image

    // The game's reference was the last one on the first device.
    EXPECT_EQ(firstDevice->Release(), 0u);

    // Drawing again on the same device changes nothing.
    const int made = secondTable->texturesMade;
    // The target is cleared so that the white pixel must come from this draw, while the unchanged
    // count shows that it reused the existing textures.
    target->clear(second->context, 0, 0, 0, 1);
    shim::drawScene(&player);
    pixels = target->readBack(second->device, second->context);
    EXPECT_PIXEL(5, 5, kWhite);
    EXPECT_EQ(secondTable->texturesMade, made);

    target.reset();
    secondTable.reset();
    // Later tests draw through the shared table, so it takes over again once the second one is
    // gone.
    g_gdraw->makeCurrent();
}

}  // namespace
