// The RmlUi presentation's meshes on a real Direct3D 11 device: compiled
// meshes drawn through the library's draw_mesh records into the reference
// GDraw table land where, in the colour and with the texture and scissor
// they were given.
#include <gtest/gtest.h>

#include <vector>

#include "mesh_drawing.h"
#include "reference_gdraw.h"
#include "shim_state.h"
#include "texture_cache.h"

namespace {

struct RmlVertex {
    float x, y;
    std::uint8_t rgba[4];
    float u, v;
};
static_assert(sizeof(RmlVertex) == shim::kRmlVertexSize, "RmlUi vertex layout");

// A square of side 16 at the origin, its first vertex in `first`, the others
// in a colour that must not show.
shim::CompiledMesh* square(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const RmlVertex v[4] = {{0, 0, {r, g, b, a}, 0, 0},
                            {16, 0, {9, 9, 9, 9}, 1, 0},
                            {0, 16, {9, 9, 9, 9}, 0, 1},
                            {16, 16, {9, 9, 9, 9}, 1, 1}};
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    return shim::compileMesh(v, 4, indices, 6);
}

TEST(RmlMeshOnDevice, MeshesLandTranslatedColouredTexturedAndScissored) {
    refhost::Device device;
    ASSERT_TRUE(device.create());
    refhost::ReferenceGDraw gdraw(device.device, device.context);
    refhost::RenderTarget target;
    ASSERT_TRUE(target.create(device.device, 64, 64));
    target.bind(device.context);
    target.clear(device.context, 0, 0, 0, 1);
    shim::shimState().gdraw = gdraw.table();

    // Opaque red at (4, 4).
    shim::CompiledMesh* red = square(255, 0, 0, 255);
    shim::drawMesh(red, 4, 4, 0, shim::ScissorState{});
    // Half-transparent green (premultiplied), scissored to x < 40, at (32, 4).
    shim::CompiledMesh* green = square(0, 128, 0, 128);
    shim::ScissorState clip;
    clip.enabled = true;
    clip.region[0] = 0;
    clip.region[1] = 0;
    clip.region[2] = 40;
    clip.region[3] = 64;
    shim::drawMesh(green, 32, 4, 0, clip);
    // A 2 x 2 texture of RmlUi's (opaque blue) under a white mesh at (4, 32).
    const std::uint8_t blue[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const std::uintptr_t texture = shim::generateTextureHandle(blue, 2, 2);
    ASSERT_NE(reinterpret_cast<shim::TextureRecord*>(texture)->texture, nullptr);
    shim::CompiledMesh* white = square(255, 255, 255, 255);
    shim::drawMesh(white, 4, 32, texture, shim::ScissorState{});
    EXPECT_EQ(gdraw.meshesDrawn, 3);

    const std::vector<std::uint8_t> px = target.readBack(device.device, device.context);
    auto at = [&](int x, int y) { return px.data() + (static_cast<std::size_t>(y) * 64 + x) * 4; };
    EXPECT_EQ(at(10, 10)[0], 255);  // red square
    EXPECT_EQ(at(10, 10)[1], 0);
    EXPECT_EQ(at(2, 10)[0], 0);          // left of it: untouched
    EXPECT_EQ(at(21, 10)[0], 0);         // right of it
    EXPECT_NEAR(at(36, 10)[1], 128, 2);  // green inside the scissor
    EXPECT_EQ(at(44, 10)[1], 0);         // green cut off by the scissor
    EXPECT_EQ(at(10, 40)[2], 255);       // the texture's blue
    EXPECT_EQ(at(10, 40)[0], 0);

    shim::shimState().gdraw = nullptr;
    for (shim::CompiledMesh* m : {red, green, white}) shim::releaseMesh(m);
}

}  // namespace
