// The software GDraw table the RmlUi pictures are drawn with: triangles cover
// the pixels whose centres they hold (a shared edge once), colours blend as
// premultiplied alpha, textures are sampled at the interpolated coordinates
// and tinted by the mesh colour, and the scissor region clips while its flag
// is set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "software_gdraw.h"
#include "yoxi_shim.h"

namespace {

using softgdraw::Pixel;
using softgdraw::SoftwareGDraw;

void* slot(SoftwareGDraw& g, int index) { return reinterpret_cast<void**>(g.table())[index]; }

HostTexture* makeTexture(SoftwareGDraw& g, int w, int h, const std::vector<std::uint8_t>& rgba) {
    auto open = reinterpret_cast<YoxiGDrawTextureOpenFn>(slot(g, YOXI_GDRAW_SLOT_TEXTURE_OPEN));
    auto upload =
        reinterpret_cast<YoxiGDrawTextureUploadFn>(slot(g, YOXI_GDRAW_SLOT_TEXTURE_UPLOAD));
    auto close = reinterpret_cast<YoxiGDrawTextureCloseFn>(slot(g, YOXI_GDRAW_SLOT_TEXTURE_CLOSE));
    HostTexture* handle = nullptr;
    TextureFillInfo info;
    TextureFillExtra extra;
    std::memset(&info, 0, sizeof info);
    std::memset(&extra, 0, sizeof extra);
    if (open(&handle, w, h, 0, 0, &info, &extra) == 0) return nullptr;
    std::memcpy(info.pixels, rgba.data(), rgba.size());
    upload(&info);
    return close(&info, &extra);
}

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// A rectangle as two triangles sharing the diagonal, texture 0..1 across it.
Mesh rect(float x, float y, float w, float h) {
    return Mesh{{{x, y, 0, 0}, {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y + h, 0, 1}},
                {0, 1, 2, 0, 2, 3}};
}

void draw(SoftwareGDraw& g, const Mesh& mesh, const float (&colour)[4],
          HostTexture* texture = nullptr, const int* scissor = nullptr, bool scissorFlag = true) {
    MeshDrawState state;
    std::memset(&state, 0, sizeof state);
    state.flags =
        YOXI_MESH_FLAGS | (scissor != nullptr && scissorFlag ? YOXI_MESH_FLAG_SCISSOR : 0);
    state.textured = texture != nullptr ? 1 : 0;
    state.one = 1;
    state.texture = texture;
    std::memcpy(state.colour, colour, sizeof state.colour);
    if (scissor != nullptr) std::memcpy(state.scissor, scissor, sizeof state.scissor);
    MeshBuffers buffers;
    std::memset(&buffers, 0, sizeof buffers);
    buffers.vertices = mesh.vertices.data();
    buffers.indices = mesh.indices.data();
    buffers.vertexCount = static_cast<std::int32_t>(mesh.vertices.size());
    buffers.indexCount = static_cast<std::int32_t>(mesh.indices.size());
    buffers.vertexFormat = YOXI_MESH_VERTEX_FORMAT;
    MeshDrawReport report;
    reinterpret_cast<YoxiGDrawDrawMeshFn>(slot(g, YOXI_GDRAW_SLOT_DRAW_MESH))(&state, &buffers,
                                                                              nullptr, &report);
}

void expectPixel(const SoftwareGDraw& g, int x, int y, Pixel want) {
    const Pixel p = g.pixel(x, y);
    EXPECT_NEAR(p.r, want.r, 1e-4) << x << "," << y;
    EXPECT_NEAR(p.g, want.g, 1e-4) << x << "," << y;
    EXPECT_NEAR(p.b, want.b, 1e-4) << x << "," << y;
    EXPECT_NEAR(p.a, want.a, 1e-4) << x << "," << y;
}

// The pixels (as a mask) with any colour in a picture cleared to nothing.
std::string coverage(const SoftwareGDraw& g) {
    std::string out;
    for (int y = 0; y < g.height(); ++y) {
        for (int x = 0; x < g.width(); ++x) out += g.pixel(x, y).a > 0 ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(SoftwareGDraw, TrianglesCoverThePixelsWhoseCentresTheyHoldOnce) {
    struct Case {
        const char* what;
        Mesh mesh;
        const char* covered;
    } cases[] = {
        {"a whole-pixel rectangle", rect(1, 1, 3, 2), "......\n.###..\n.###..\n......\n"},
        {"centres on a top or left edge are inside", rect(0.5f, 0.5f, 2, 2),
         "##....\n##....\n......\n......\n"},
        {"a rectangle wound the other way", Mesh{rect(1, 1, 3, 2).vertices, {0, 2, 1, 0, 3, 2}},
         "......\n.###..\n.###..\n......\n"},
        {"partly outside the picture", rect(-2, 2, 4, 9), "......\n......\n##....\n##....\n"},
        {"a triangle", Mesh{{{0, 0, 0, 0}, {4, 0, 0, 0}, {0, 4, 0, 0}}, {0, 1, 2}},
         "###...\n##....\n#.....\n......\n"},
        {"no area, an index out of range, a short tail",
         Mesh{{{0, 0, 0, 0}, {4, 0, 0, 0}, {4, 0, 0, 0}}, {0, 1, 2, 0, 1, 7, 0, 1}},
         "......\n......\n......\n......\n"},
    };
    for (const Case& c : cases) {
        SoftwareGDraw g(6, 4);
        // Half alpha: a pixel covered twice would show more.
        draw(g, c.mesh, {0.5f, 0.25f, 0.0f, 0.5f});
        EXPECT_EQ(coverage(g), c.covered) << c.what;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                if (g.pixel(x, y).a > 0) expectPixel(g, x, y, {0.5f, 0.25f, 0.0f, 0.5f});
    }
}

TEST(SoftwareGDraw, ColoursBlendAsPremultipliedAlpha) {
    SoftwareGDraw g(2, 1);
    g.clear(1.0f, 1.0f, 1.0f);
    draw(g, rect(0, 0, 1, 1), {0.5f, 0.0f, 0.0f, 0.5f});  // half-transparent red
    draw(g, rect(1, 0, 1, 1), {0.2f, 0.2f, 0.2f, 0.0f});  // additive: no alpha, some colour
    expectPixel(g, 0, 0, {1.0f, 0.5f, 0.5f, 1.0f});
    expectPixel(g, 1, 0, {1.2f, 1.2f, 1.2f, 1.0f});
    // Straight 8-bit colour for the PNG, clamped.
    const std::vector<std::uint8_t> rgba = g.rgba();
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.end()),
              (std::vector<std::uint8_t>{255, 128, 128, 255, 255, 255, 255, 255}));

    SoftwareGDraw clearPicture(1, 1);
    draw(clearPicture, rect(0, 0, 1, 1), {0.25f, 0.0f, 0.0f, 0.5f});
    EXPECT_EQ(clearPicture.rgba(), (std::vector<std::uint8_t>{128, 0, 0, 128}));
}

TEST(SoftwareGDraw, TexturesAreSampledAndTintedByTheMeshColour) {
    SoftwareGDraw g(4, 2);
    // Two texels: opaque red, half-covered green (premultiplied).
    HostTexture* t = makeTexture(g, 2, 1, {255, 0, 0, 255, 0, 128, 0, 128});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(g.texturesMade, 1);
    ASSERT_NE(g.textureOf(t), nullptr);
    EXPECT_EQ(g.textureOf(t)->width, 2);
    draw(g, rect(0, 0, 2, 1), {1, 1, 1, 1}, t);
    expectPixel(g, 0, 0, {1, 0, 0, 1});
    expectPixel(g, 1, 0, {0, 128 / 255.0f, 0, 128 / 255.0f});
    // Stretched to four pixels, the middle ones are filtered between texels;
    // the colour tints (half alpha fades everything by half).
    draw(g, rect(0, 1, 4, 1), {0.5f, 0.5f, 0.5f, 0.5f}, t);
    expectPixel(g, 0, 1, {0.5f, 0, 0, 0.5f});
    expectPixel(g, 1, 1, {0.375f, 0.125f * 128 / 255.0f, 0, 0.375f + 0.125f * 128 / 255.0f});
    expectPixel(g, 3, 1, {0, 0.5f * 128 / 255.0f, 0, 0.5f * 128 / 255.0f});
    // A handle the table did not make draws untextured.
    HostTexture stranger{};
    SoftwareGDraw other(1, 1);
    draw(other, rect(0, 0, 1, 1), {0, 0, 1, 1}, &stranger);
    expectPixel(other, 0, 0, {0, 0, 1, 1});
}

TEST(SoftwareGDraw, TheScissorClipsOnlyWhileItsFlagIsSet) {
    const int region[4] = {1, 1, 3, 2};  // left, top, right, bottom (exclusive)
    SoftwareGDraw clipped(4, 3);
    draw(clipped, rect(0, 0, 4, 3), {1, 1, 1, 1}, nullptr, region);
    EXPECT_EQ(coverage(clipped), "....\n.##.\n....\n");

    const int outside[4] = {10, 10, 20, 20};
    SoftwareGDraw none(4, 3);
    draw(none, rect(0, 0, 4, 3), {1, 1, 1, 1}, nullptr, outside);
    EXPECT_EQ(coverage(none), "....\n....\n....\n");

    // Without the flag the region's numbers are not looked at.
    SoftwareGDraw open(4, 3);
    draw(open, rect(0, 0, 4, 3), {1, 1, 1, 1}, nullptr, region, false);
    EXPECT_EQ(coverage(open), "####\n####\n####\n");
}

TEST(SoftwareGDraw, TheNewestTableDraws) {
    SoftwareGDraw first(1, 1);
    Mesh m = rect(0, 0, 1, 1);
    {
        SoftwareGDraw second(1, 1);
        draw(second, m, {1, 0, 0, 1});
        expectPixel(second, 0, 0, {1, 0, 0, 1});
        expectPixel(first, 0, 0, {0, 0, 0, 0});
    }
    // Gone: the first draws again.
    draw(first, m, {0, 1, 0, 1});
    expectPixel(first, 0, 0, {0, 1, 0, 1});
    EXPECT_EQ(first.meshesDrawn, 1);
}

}  // namespace
