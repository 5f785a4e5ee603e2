// Drawing of textured, tinted rectangles in display pixels, with
// premultiplied alpha, into the render target the game has bound.
//
// Scene drawing and text layout talk only to this interface. On Windows the
// process's Direct3DQuadRenderer implements it on Direct3D 11; the host build has a
// stand-in that never becomes ready, and tests install a recorder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "yoxi_shim.h"

namespace shim {

// A colour, premultiplied (rgb already multiplied by a).
struct QuadTint {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// The part of a texture a quad shows, in texture coordinates (0 to 1).
struct QuadUv {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// Where a quad goes, in display pixels, and the part of its texture it shows.
struct QuadPlace {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    QuadUv uv;
};

// Where a copy of an image lies in the renderer's image atlas.
struct ImageAtlasPlace {
    int page = -1;  // -1: not in the atlas; the image is drawn from its own texture
    QuadUv uv;
    // The atlas generation the answer belongs to (0: not asked yet).
    std::uint64_t generation = 0;
};

class QuadRenderer {
public:
    virtual ~QuadRenderer() = default;
    virtual bool ready() const = 0;
    // Gets ready on the device of the given texture (made by the game's GDraw).
    // Ready or failed on that device, it stays so; on another device it
    // releases everything made on the earlier one and starts again.
    virtual bool init(HostTexture* texture) = 0;
    // Whether the pipeline was made (or failed) on the texture's device.
    virtual bool onDeviceOf(HostTexture* texture) const = 0;
    // Starts a batch of quads for a display area of w x h pixels, centred in
    // the bound render target.
    virtual void begin(std::int32_t displayWidth, std::int32_t displayHeight) = 0;
    // view: an ID3D11ShaderResourceView, or null for a solid rectangle.
    virtual void draw(void* view, float x, float y, float w, float h, const QuadTint& tint,
                      bool alphaOnly) = 0;
    // Gives the game back its render target, depth view and viewport.
    virtual void end() = 0;

    // A quad showing part of its texture. A renderer without a glyph atlas
    // is never asked for one.
    virtual void drawPart(void* view, float x, float y, float w, float h, const QuadUv& uv,
                          const QuadTint& tint, bool alphaOnly) {
        (void)uv;
        draw(view, x, y, w, h, tint, alphaOnly);
    }

    // Quads of one texture and one tint, in order: what a laid-out label
    // draws. The same as drawing each with drawPart.
    virtual void drawParts(void* view, const QuadPlace* places, std::size_t count,
                           const QuadTint& tint, bool alphaOnly) {
        for (std::size_t i = 0; i < count; ++i) {
            const QuadPlace& q = places[i];
            drawPart(view, q.x, q.y, q.w, q.h, q.uv, tint, alphaOnly);
        }
    }

    // Glyphs may be kept in textures of the renderer's own on its device:
    // square RGBA pages of glyphAtlasSide() texels, at most
    // glyphAtlasPageLimit() of them. A side of 0: the renderer has none, and
    // glyphs get textures of their own from the game's GDraw.
    virtual int glyphAtlasSide() const { return 0; }
    virtual int glyphAtlasPageLimit() const { return 0; }
    // Writes w x h RGBA pixels at (x, y) of a page, making the page on first
    // use; false when that cannot be done.
    virtual bool writeGlyphAtlas(int page, int x, int y, int w, int h, const std::uint8_t* rgba) {
        (void)page, (void)x, (void)y, (void)w, (void)h, (void)rgba;
        return false;
    }
    // The page's view (an ID3D11ShaderResourceView), null when it has none.
    virtual void* glyphAtlasView(int page) const {
        (void)page;
        return nullptr;
    }
    // The pages are about to be filled anew: quads appended so far are
    // drawn first, with the glyphs they show.
    virtual void restartGlyphAtlas() {}

    // Small images may also be copied into image atlas pages of the
    // renderer's own, so that quads of many images take one device draw.
    // The game's texture stays the image's texture; only the renderer's
    // drawing reads the copy, which reads exactly what the texture reads.
    //
    // The generation names the pages as they are now: it changes whenever
    // copies made before can no longer be drawn (the pages were released, or
    // the atlas was switched off). 0: the renderer has no image atlas.
    virtual std::uint64_t imageAtlasGeneration() const { return 0; }
    // Copies the game's texture (texture->resource) into a page; false when
    // it cannot stand in for the texture (too large, of another format or
    // device, mipmapped) or no room is left. `place` learns the page and the
    // part of it that shows the image.
    virtual bool placeImageInAtlas(HostTexture* texture, ImageAtlasPlace& place) {
        (void)texture, (void)place;
        return false;
    }
    // The page's view (an ID3D11ShaderResourceView), null when it has none.
    virtual void* imageAtlasView(int page) const {
        (void)page;
        return nullptr;
    }
};

// The renderer of the platform: the Direct3D 11 pipeline on Windows.
QuadRenderer& platformQuadRenderer();

// How many device draws the platform renderer's last batch took (quads are
// merged into one draw per run of the same texture); 0 on the host.
int lastQuadBatchDeviceDraws();

// Tests only: whether the platform renderer copies images into its image
// atlas (on at start). Switching changes the atlas generation, so each image
// is drawn from its own texture, or copied again, from the next draw on.
void setImageAtlasEnabledForTesting(bool on);

// The renderer in use: the platform's, unless a test installed another.
QuadRenderer& quadRenderer();
// Tests only: installs a renderer (null restores the platform's).
void setQuadRendererForTesting(QuadRenderer* renderer);

// The operations of the renderer in use.
bool quadRendererReady();
bool initQuadRenderer(HostTexture* texture);
bool quadRendererOnDeviceOf(HostTexture* texture);
void beginQuads(std::int32_t displayWidth, std::int32_t displayHeight);
void drawQuad(void* view, float x, float y, float w, float h, const QuadTint& tint, bool alphaOnly);
void drawQuadPart(void* view, float x, float y, float w, float h, const QuadUv& uv,
                  const QuadTint& tint, bool alphaOnly);
void drawQuadParts(void* view, const QuadPlace* places, std::size_t count, const QuadTint& tint,
                   bool alphaOnly);
void endQuads();

}  // namespace shim
