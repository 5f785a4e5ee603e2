/*
 * Forwards the free quad functions to the renderer in use, looked up afresh at each call; batch
 * and drawing calls reach it only while it is ready.
 */
#include "quad_renderer.h"

namespace shim {

namespace {
// Not owned: whoever installs it keeps it alive until it is replaced or set back to null.
QuadRenderer* g_testRenderer = nullptr;
}

QuadRenderer& quadRenderer() {
    return g_testRenderer != nullptr ? *g_testRenderer : platformQuadRenderer();
}

void setQuadRendererForTesting(QuadRenderer* renderer) { g_testRenderer = renderer; }

bool quadRendererReady() { return quadRenderer().ready(); }
bool initQuadRenderer(HostTexture* texture) { return quadRenderer().init(texture); }
bool quadRendererOnDeviceOf(HostTexture* texture) { return quadRenderer().onDeviceOf(texture); }

// The Direct3D renderer's begin captures the game's state through a device context that is empty
// until init has run, hence the check.
void beginQuads(std::int32_t displayWidth, std::int32_t displayHeight) {
    QuadRenderer& r = quadRenderer();
    if (r.ready()) r.begin(displayWidth, displayHeight);
}

void drawQuad(void* view, float x, float y, float w, float h, const QuadTint& tint,
              bool alphaOnly) {
    QuadRenderer& r = quadRenderer();
    if (r.ready()) r.draw(view, x, y, w, h, tint, alphaOnly);
}

void drawQuadPart(void* view, float x, float y, float w, float h, const QuadUv& uv,
                  const QuadTint& tint, bool alphaOnly) {
    QuadRenderer& r = quadRenderer();
    if (r.ready()) r.drawPart(view, x, y, w, h, uv, tint, alphaOnly);
}

void drawQuadParts(void* view, const QuadPlace* places, std::size_t count, const QuadTint& tint,
                   bool alphaOnly) {
    QuadRenderer& r = quadRenderer();
    if (r.ready()) r.drawParts(view, places, count, tint, alphaOnly);
}

// Readiness is asked again, not remembered from beginQuads, so the renderer must stay the same
// between the two.
void endQuads() {
    QuadRenderer& r = quadRenderer();
    if (r.ready()) r.end();
}

}  // namespace shim
