// Host stand-in for the Direct3D 11 pipeline: there is no device to draw on,
// so it never becomes ready and draws nothing.
#include "quad_renderer.h"

namespace shim {

namespace {
class NoQuadRenderer final : public QuadRenderer {
public:
    bool ready() const override { return false; }
    bool init(HostTexture*) override { return false; }
    bool onDeviceOf(HostTexture*) const override { return false; }
    void begin(std::int32_t, std::int32_t) override {}
    void draw(void*, float, float, float, float, const QuadTint&, bool) override {}
    void end() override {}
};
}  // namespace

QuadRenderer& platformQuadRenderer() {
    static NoQuadRenderer pipeline;
    return pipeline;
}

int lastQuadBatchDeviceDraws() { return 0; }

void setImageAtlasEnabledForTesting(bool) {}

}  // namespace shim
