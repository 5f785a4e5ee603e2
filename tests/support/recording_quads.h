// A quad renderer that records what it is asked to draw, for checking the
// geometry of scene drawing and text layout without a device.
#pragma once

#include <cstdint>
#include <vector>

#include "quad_renderer.h"

namespace shim {

struct RecordedQuad {
    void* view = nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    QuadTint tint;
    bool alphaOnly = false;
};

class RecordingQuadRenderer final : public QuadRenderer {
public:
    bool ready() const override { return isReady; }
    bool init(HostTexture* texture) override {
        ++initCalls;
        initTexture = texture;
        isReady = texture != nullptr && !failInit;
        otherDevice = false;  // made, or failed, on the texture's device
        return isReady;
    }
    // The recorder has no device: every texture counts as on its device
    // unless a test says the game has moved to another (until the next init).
    bool onDeviceOf(HostTexture*) const override { return !otherDevice; }
    void begin(std::int32_t w, std::int32_t h) override {
        ++beginCalls;
        displayWidth = w;
        displayHeight = h;
    }
    void draw(void* view, float x, float y, float w, float h, const QuadTint& tint,
              bool alphaOnly) override {
        quads.push_back(RecordedQuad{view, x, y, w, h, tint, alphaOnly});
    }
    void end() override { ++endCalls; }

    bool isReady = false;
    bool failInit = false;
    bool otherDevice = false;
    int initCalls = 0, beginCalls = 0, endCalls = 0;
    HostTexture* initTexture = nullptr;
    std::int32_t displayWidth = 0, displayHeight = 0;
    std::vector<RecordedQuad> quads;
};

// The quads `draw` asks for, with a recorder in place of the renderer in use
// (the platform's is back afterwards).
template <class Draw>
std::vector<RecordedQuad> recordedQuadsOf(Draw&& draw) {
    RecordingQuadRenderer recorder;
    recorder.isReady = true;
    setQuadRendererForTesting(&recorder);
    draw();
    setQuadRendererForTesting(nullptr);
    return recorder.quads;
}

// How often the texture changes from quad to quad in drawing order, the
// first quad's counted: the fewest device draws the quads can take when
// each texture is drawn as it is.
inline int textureChangesOf(const std::vector<RecordedQuad>& quads) {
    int changes = 0;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (i == 0 || quads[i].view != quads[i - 1].view) ++changes;
    }
    return changes;
}

}  // namespace shim
