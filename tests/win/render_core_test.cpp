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

struct Rgba {
    int r, g, b, a;
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The device lives for the whole program: the library's pipeline binds to
// the device of the first texture it sees, for the life of the process.
refhost::Device* g_device = nullptr;
refhost::ReferenceGDraw* g_gdraw = nullptr;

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

class PixelTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_device == nullptr) {
            g_device = new refhost::Device();
            ASSERT_TRUE(g_device->create());
            g_gdraw = new refhost::ReferenceGDraw(g_device->device, g_device->context);
        }
    }
    void SetUp() override {
        ASSERT_NE(g_device, nullptr);
        shim::resetTextureCachesForTesting();
        shim::resetCapturedFontForTesting();
        shim::resetSceneDrawingForTesting();
        shim::shimState().gdraw = g_gdraw->table();
        player.root = shim::makeObjectNode();
        player.sceneName = "PixelScene";
        writeImage("white4.png", 4, 4, {255, 255, 255, 255});
    }
    void TearDown() override { shim::shimState().gdraw = nullptr; }

    // A target of w x h, bound with a full viewport and cleared.
    void makeTarget(int w, int h, float r, float g, float b, float a = 1.0f) {
        target = std::make_unique<refhost::RenderTarget>();
        ASSERT_TRUE(target->create(g_device->device, w, h));
        target->bind(g_device->context);
        target->clear(g_device->context, r, g, b, a);
    }
    void setSizes(int stageW, int stageH, int displayW, int displayH) {
        player.stageWidth = stageW;
        player.stageHeight = stageH;
        player.displayWidth = displayW;
        player.displayHeight = displayH;
    }
    void drawAndRead() {
        shim::drawScene(&player);
        read();
    }
    void read() { pixels = target->readBack(g_device->device, g_device->context); }
    Rgba px(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * target->width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    NodeRef addNode(const NodeRef& parent, double x, double y, const char* image = "") {
        NodeRef n = shim::makeObjectNode();
        n->x = x;
        n->y = y;
        n->image = image;
        parent->appendChild(n);
        return n;
    }

    YoxiPlayer player;
    std::unique_ptr<refhost::RenderTarget> target;
    std::vector<std::uint8_t> pixels;
};

#define EXPECT_PIXEL(x, y, expected)                                                         \
    do {                                                                                     \
        const Rgba got_ = px(x, y);                                                          \
        const Rgba want_ = expected;                                                         \
        EXPECT_TRUE(std::abs(got_.r - want_.r) <= 2 && std::abs(got_.g - want_.g) <= 2 &&    \
                    std::abs(got_.b - want_.b) <= 2 && std::abs(got_.a - want_.a) <= 2)      \
            << "pixel (" << (x) << ", " << (y) << ") is " << got_ << ", expected " << want_; \
    } while (0)

const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

TEST_F(PixelTest, ImageQuadBlendsItsPremultipliedPixels) {
    writeImage("semi.png", 8, 8, {200, 100, 50, 128});
    makeTarget(64, 64, 0, 0, 1);
    setSizes(64, 64, 64, 64);
    addNode(player.root, 10, 10, "semi.png");
    drawAndRead();
    // (100, 50, 25, 128) over opaque blue with ONE, INV_SRC_ALPHA.
    EXPECT_PIXEL(14, 14, (Rgba{100, 50, 152, 255}));
    EXPECT_PIXEL(10, 10, (Rgba{100, 50, 152, 255}));
    EXPECT_PIXEL(17, 17, (Rgba{100, 50, 152, 255}));
    EXPECT_PIXEL(9, 14, kBlue);
    EXPECT_PIXEL(18, 14, kBlue);
}

TEST_F(PixelTest, TintedSolidQuadWithoutTexture) {
    makeTarget(32, 32, 0, 0, 1);
    ASSERT_TRUE(
        shim::quadRendererReady() ||
        shim::initQuadRenderer(
            shim::textureFromPixels(std::vector<std::uint8_t>(4, 255).data(), 1, 1)->texture));
    shim::beginQuads(32, 32);
    shim::drawQuad(nullptr, 4, 4, 8, 8, shim::QuadTint{0.5f, 0, 0, 0.5f}, false);
    shim::endQuads();
    read();
    EXPECT_PIXEL(8, 8, (Rgba{128, 0, 127, 255}));
    EXPECT_PIXEL(3, 8, kBlue);
    EXPECT_PIXEL(12, 8, kBlue);
}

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
    list->scaleX = 1.5;
    NodeRef item = addNode(list, 10, 10, "white4.png");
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
    unsigned char block[64];
    BlockFont() { std::memset(block, 255, sizeof block); }
    BitmapFontProvider provider() {
        BitmapFontProvider p{};
        p.fontMetricsFn = [](void*, FontMetricsRecord* out) {
            out->ascent = 1.0f;
            return out;
        };
        p.glyphIndexFn = [](void*, uint32_t u) { return u == 'A' ? 1 : -1; };
        p.glyphMetricsFn = [](void*, int32_t, GlyphMetricsRecord* out) {
            out->advance = 1.0f;
            return out;
        };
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
    EXPECT_PIXEL(27, 35, highlight);
    EXPECT_PIXEL(75, 67, highlight);
    EXPECT_PIXEL(64, 50, highlight);
    EXPECT_PIXEL(25, 50, kBlack);
    EXPECT_PIXEL(77, 50, kBlack);
    EXPECT_PIXEL(50, 33, kBlack);
    EXPECT_PIXEL(50, 69, kBlack);

    // Without focus: white text, no highlight.
    button->propertyEntry(u"__focused") = NodeValue::fromBoolean(false);
    target->clear(g_device->context, 0, 0, 0, 1);
    drawAndRead();
    EXPECT_PIXEL(50, 50, kWhite);
    EXPECT_PIXEL(30, 50, kBlack);
}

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
    ctx->OMSetRenderTargets(1, &target->view, dsv);
    const D3D11_VIEWPORT gameViewport{5, 6, 30, 40, 0.25f, 0.75f};
    ctx->RSSetViewports(1, &gameViewport);

    drawAndRead();
    EXPECT_PIXEL(2, 2, kWhite);  // drawn with the library's own full viewport

    ID3D11RenderTargetView* rtvAfter = nullptr;
    ID3D11DepthStencilView* dsvAfter = nullptr;
    ctx->OMGetRenderTargets(1, &rtvAfter, &dsvAfter);
    EXPECT_EQ(rtvAfter, target->view);
    EXPECT_EQ(dsvAfter, dsv);
    refhost::release(rtvAfter);
    refhost::release(dsvAfter);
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
    ctx->RSSetViewports(0, nullptr);
    UINT before = 1;
    D3D11_VIEWPORT ignored{};
    ctx->RSGetViewports(&before, &ignored);
    ASSERT_EQ(before, 0u);
    drawAndRead();
    EXPECT_PIXEL(2, 2, kWhite);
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
    g_device->context->OMSetRenderTargets(1, &none, nullptr);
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
        std::fputs("\x89PNG\r\n\x1a\n not really", f);
        std::fclose(f);
    }
    makeTarget(32, 32, 0, 0, 1);
    setSizes(32, 32, 32, 32);
    shim::drawScene(&player);  // the pipeline is made before the table fails
    addNode(player.root, 0, 0, "broken.png");
    addNode(player.root, 8, 0, "missing.png");
    addNode(player.root, 16, 0, "white4.png");
    g_gdraw->failClose = true;
    addNode(player.root, 24, 0, "white4b.png");
    writeImage("white4b.png", 4, 4, {255, 255, 255, 255});
    drawAndRead();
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
    EXPECT_PIXEL(25, 1, kWhite);
    EXPECT_PIXEL(1, 1, kBlue);
}

}  // namespace

#include "truetype_font_provider.h"

namespace {

// Glyphs of a real TrueType font (rasterised by the game's provider) stay
// inside the highlight box that the measured width and text size give.
TEST_F(PixelTest, RealFontLabelLiesInsideItsHighlight) {
    refhost::TruetypeFontProvider font;
    ASSERT_TRUE(font.load("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf"));
    shim::captureBitmapFont("Galvorine_11", font.provider());
    makeTarget(320, 120, 0, 0, 0);
    setSizes(320, 120, 320, 120);
    NodeRef button = addNode(player.root, 40, 40);
    button->propertyEntry(u"label") = NodeValue::fromString(u"Quit gently, Wj\u00e9!");
    button->propertyEntry(u"__focused") = NodeValue::fromBoolean(true);
    drawAndRead();
    pngwriter::writePng("label.png", target->width, target->height, pixels);

    const float width = shim::measureText(u"Quit gently, Wj\u00e9!", 22);
    ASSERT_GT(width, 100.0f);
    const int left = 40 - 14, top = 40 - 6;
    const int right = 40 + static_cast<int>(width) + 14, bottom = 40 + 22 + 6;
    int textPixels = 0;
    for (int y = 0; y < target->height; ++y) {
        for (int x = 0; x < target->width; ++x) {
            const Rgba c = px(x, y);
            const bool inside = x >= left && x < right + 1 && y >= top && y < bottom + 1;
            if (!inside) {
                ASSERT_EQ(c.r + c.g + c.b, 0) << "pixel (" << x << ", " << y << ") outside the box";
            } else if (c.r > 200 && c.g > 200) {
                ++textPixels;  // yellow text over the blue highlight
                ASSERT_GE(x, 40 - 2);
                ASSERT_LE(x, 40 + static_cast<int>(width) + 2);
            }
        }
    }
    EXPECT_GT(textPixels, 150);
}

}  // namespace
