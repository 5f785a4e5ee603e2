// Drawing of textured, tinted rectangles in display pixels, with
// premultiplied alpha, into the render target the game has bound.
//
// Scene drawing and text layout talk only to this interface. On Windows the
// process's Direct3DQuadRenderer implements it on Direct3D 11; the host build has a
// stand-in that never becomes ready, and tests install a recorder.
#pragma once

#include <cstdint>

#include "yoxi_shim.h"

namespace shim {

// A colour, premultiplied (rgb already multiplied by a).
struct QuadTint {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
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
};

// The renderer of the platform: the Direct3D 11 pipeline on Windows.
QuadRenderer& platformQuadRenderer();

// How many device draws the platform renderer's last batch took (quads are
// merged into one draw per run of the same texture); 0 on the host.
int lastQuadBatchDeviceDraws();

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
void endQuads();

}  // namespace shim
