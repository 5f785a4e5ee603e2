// RmlUi's meshes as the game's GDraw table receives them: the MeshDrawState
// and MeshBuffers records of each draw_mesh call, the first vertex's colour,
// 16-bit indices, translation, scissor and textures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mesh_drawing.h"
#include "render_fixture.h"

namespace {

// A vertex as RmlUi lays it out: position, premultiplied RGBA bytes, texture
// coordinate.
struct RmlVertex {
    float x, y;
    std::uint8_t rgba[4];
    float u, v;
};
// compile() hands the vector's raw bytes over with a vertex count and no stride, so a size that
// differs from the library's would make it read each vertex after the first at the wrong offset.
static_assert(sizeof(RmlVertex) == shim::kRmlVertexSize, "RmlUi vertex layout");

// What one draw_mesh call handed over, copied while the call lasted.
struct MeshCall {
    // Pointers inside the two records still lead to memory of the library or the table, so after
    // the call they serve for address comparisons. The zero block is the exception: a test reads
    // its bytes later too.
    MeshDrawState state;
    MeshBuffers buffers;
    // Filled from the pointers and counts in buffers, because a later draw can overwrite the
    // memory those pointers lead to.
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    void* reserved;
    bool reportZeroed;
};

// The recorder is a plain function in a table slot and gets no fixture pointer, so its results go
// to this one static list. The list outlives each test, which is why SetUp clears it.
std::vector<MeshCall>& meshCalls() {
    static std::vector<MeshCall> calls;
    return calls;
}

void recordMesh(void* state, void* buffers, void* reserved, void* report) {
    MeshCall call;
    std::memcpy(&call.state, state, sizeof call.state);
    std::memcpy(&call.buffers, buffers, sizeof call.buffers);
    // The counts come from the record just copied, so buffers has to be filled before these two
    // lines run.
    call.vertices.assign(call.buffers.vertices, call.buffers.vertices + call.buffers.vertexCount);
    call.indices.assign(call.buffers.indices, call.buffers.indices + call.buffers.indexCount);
    call.reserved = reserved;
    const auto* r = static_cast<const std::uint8_t*>(report);
    call.reportZeroed = true;
    // The AND over all bytes means one nonzero byte turns the result false for good.
    for (std::size_t i = 0; i < sizeof(MeshDrawReport); ++i) call.reportZeroed &= r[i] == 0;
    meshCalls().push_back(call);
}

class RmlMeshTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The base SetUp has to run first, since the test then replaces one slot of the table it
        // works with.
        gdraw.setSlot(YOXI_GDRAW_SLOT_DRAW_MESH, reinterpret_cast<void*>(&recordMesh));
        meshCalls().clear();
    }
    void TearDown() override {
        for (shim::CompiledMesh* m : meshes) shim::releaseMesh(m);
        RenderTest::TearDown();
    }
    // The fixture owns the returned mesh and releases it in TearDown, so a test must not release
    // it itself. Growth of the vector moves only the pointers, so meshes returned earlier stay
    // valid.
    shim::CompiledMesh* compile(const std::vector<RmlVertex>& v, const std::vector<int>& i) {
        meshes.push_back(shim::compileMesh(v.data(), v.size(), i.data(), i.size()));
        return meshes.back();
    }
    // A new mesh on each call. Its first vertex is opaque red, so a draw of it is expected to
    // carry the colour 1, 0, 0, 1 whatever the other two vertices hold.
    shim::CompiledMesh* triangle() {
        return compile({{0, 0, {255, 0, 0, 255}, 0, 0},
                        {10, 0, {0, 255, 0, 255}, 1, 0},
                        {0, 10, {0, 0, 255, 128}, 0, 1}},
                       {0, 1, 2});
    }
    std::vector<shim::CompiledMesh*> meshes;
};

// Checks the half-open byte range from `from` up to, but not including, `to`.
bool zeroBytes(const void* p, std::size_t from, std::size_t to) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = from; i < to; ++i)
        if (b[i] != 0) return false;
    return true;
}

TEST_F(RmlMeshTest, OneCallWithTheRecordsFilledAsTheTableExpects) {
    // The first colour divides evenly by 255: 51, 102, 153 and 204 give 0.2, 0.4, 0.6 and 0.8. The
    // other vertices have different colours, so taking the wrong vertex or an average would show.
    shim::CompiledMesh* mesh = compile({{1, 2, {51, 102, 153, 204}, 0.25f, 0.5f},
                                        {3, 4, {0, 0, 0, 0}, 0.75f, 1.0f},
                                        {5, 6, {255, 255, 255, 255}, 0, 0}},
                                       {2, 1, 0});
    shim::drawMesh(mesh, 0, 0, 0, shim::ScissorState{});
    ASSERT_EQ(meshCalls().size(), 1u);
    const MeshCall& c = meshCalls()[0];
    const auto* state = reinterpret_cast<const std::uint8_t*>(&c.state);

    EXPECT_EQ(c.state.flags, 4);
    EXPECT_EQ(c.state.textured, 0);
    EXPECT_EQ(c.state.one, 1);
    EXPECT_EQ(c.state.texture, nullptr);
    ASSERT_NE(c.state.zeroBlock, nullptr);
    // This reads the block after drawMesh has returned, so the block has to outlive the call.
    EXPECT_TRUE(zeroBytes(c.state.zeroBlock, 0, 16));
    // The whole mesh in the first vertex's colour.
    EXPECT_FLOAT_EQ(c.state.colour[0], 0.2f);
    EXPECT_FLOAT_EQ(c.state.colour[1], 0.4f);
    EXPECT_FLOAT_EQ(c.state.colour[2], 0.6f);
    EXPECT_FLOAT_EQ(c.state.colour[3], 0.8f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.state.scissor[i], 0);
    // Every byte the library does not write stays zero.
    EXPECT_TRUE(zeroBytes(state, 0, 4));
    // The ranges checked here leave out bytes 4 to 7, 9, 12, 32 to 39, 56 to 63 and 72 to 103,
    // which are the places where written fields may be nonzero. A change to the record's layout
    // must change these offsets too.
    EXPECT_EQ(state[8], 0);
    EXPECT_TRUE(zeroBytes(state, 10, 12));
    EXPECT_TRUE(zeroBytes(state, 13, 32));
    EXPECT_TRUE(zeroBytes(state, 40, 56));
    EXPECT_TRUE(zeroBytes(state, 64, 72));
    EXPECT_TRUE(zeroBytes(state, 104, 240));

    EXPECT_EQ(c.buffers.vertexCount, 3);
    EXPECT_EQ(c.buffers.indexCount, 3);
    EXPECT_EQ(c.buffers.vertexFormat, 2);
    EXPECT_TRUE(zeroBytes(&c.buffers, 28, 48));
    EXPECT_EQ(c.reserved, nullptr);
    EXPECT_TRUE(c.reportZeroed);
    ASSERT_EQ(c.vertices.size(), 3u);
    EXPECT_EQ(c.vertices[0].x, 1);
    EXPECT_EQ(c.vertices[0].y, 2);
    EXPECT_EQ(c.vertices[0].u, 0.25f);
    EXPECT_EQ(c.vertices[0].v, 0.5f);
    EXPECT_EQ(c.vertices[1].u, 0.75f);
    EXPECT_EQ(c.vertices[1].v, 1.0f);
    // The order 2, 1, 0 is not ascending, so sorted or renumbered indices would fail here.
    EXPECT_EQ(c.indices, (std::vector<std::uint16_t>{2, 1, 0}));

    // The same zero block every time.
    const void* zeroBlock = c.state.zeroBlock;
    // The second draw appends to meshCalls() and may move its elements, which would leave c
    // dangling. The block's address is therefore taken out first, and c is not used from here on.
    shim::drawMesh(triangle(), 0, 0, 0, shim::ScissorState{});
    ASSERT_EQ(meshCalls().size(), 2u);
    EXPECT_EQ(meshCalls()[1].state.zeroBlock, zeroBlock);
    EXPECT_FLOAT_EQ(meshCalls()[1].state.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(meshCalls()[1].state.colour[1], 0.0f);
    EXPECT_FLOAT_EQ(meshCalls()[1].state.colour[3], 1.0f);
}

TEST_F(RmlMeshTest, IndicesKeepTheirLow16Bits) {
    // Worked out modulo 65536: 65536 becomes 0, 65537 becomes 1, 65535 stays, and -1 becomes
    // 65535. Indices are neither checked against the two vertices nor required to come in threes.
    shim::CompiledMesh* mesh = compile({{0, 0, {1, 1, 1, 1}, 0, 0}, {1, 1, {1, 1, 1, 1}, 0, 0}},
                                       {65536, 65537, 65535, -1, 1});
    EXPECT_EQ(mesh->indices, (std::vector<std::uint16_t>{0, 1, 65535, 65535, 1}));
    shim::drawMesh(mesh, 0, 0, 0, shim::ScissorState{});
    ASSERT_EQ(meshCalls().size(), 1u);
    EXPECT_EQ(meshCalls()[0].indices, mesh->indices);
}

TEST_F(RmlMeshTest, TranslationMovesACopyOfTheVertices) {
    shim::CompiledMesh* mesh = triangle();
    shim::drawMesh(mesh, 100.5f, -20.0f, 0, shim::ScissorState{});
    shim::drawMesh(mesh, 1.0f, 2.0f, 0, shim::ScissorState{});
    ASSERT_EQ(meshCalls().size(), 2u);
    // Vertex 1 starts at x = 10, so 10 + 100.5 = 110.5, while vertex 2 starts at y = 10 and lands
    // at 10 - 20 = -10.
    EXPECT_EQ(meshCalls()[0].vertices[1].x, 110.5f);
    EXPECT_EQ(meshCalls()[0].vertices[1].y, -20.0f);
    EXPECT_EQ(meshCalls()[0].vertices[2].y, -10.0f);
    EXPECT_EQ(meshCalls()[0].vertices[1].u, 1.0f);   // texture coordinates unmoved
    // 10 + 1 = 11. Had the first translation stayed in the mesh, this would be 111.5.
    EXPECT_EQ(meshCalls()[1].vertices[1].x, 11.0f);  // from the compiled positions again
    EXPECT_EQ(meshCalls()[1].vertices[2].y, 12.0f);
    EXPECT_EQ(mesh->vertices[1].x, 10.0f);
    EXPECT_NE(meshCalls()[1].buffers.vertices, mesh->vertices.data());

    // The scratch copy grows for a big mesh and keeps its room for small ones.
    std::vector<RmlVertex> many(500, RmlVertex{1, 1, {9, 9, 9, 9}, 0, 0});
    // 500 vertices with just three indices: the copy is sized by the vertices, not by what the
    // indices use.
    shim::drawMesh(compile(many, {0, 1, 2}), 0, 0, 0, shim::ScissorState{});
    shim::drawMesh(mesh, 0, 0, 0, shim::ScissorState{});
    EXPECT_GE(shim::meshScratchVertices().capacity(), 500u);
    // The count has to come from the mesh drawn, not from the larger room left by the draw before.
    EXPECT_EQ(meshCalls().back().buffers.vertexCount, 3);
}

TEST_F(RmlMeshTest, MeshesWithoutVerticesOrWithoutATableAreNotDrawn) {
    shim::CompiledMesh* empty = compile({}, {0, 1, 2});
    // With no first vertex to take a colour from, the mesh gets opaque white.
    EXPECT_FLOAT_EQ(empty->colour[0], 1.0f);
    EXPECT_FLOAT_EQ(empty->colour[3], 1.0f);
    shim::drawMesh(empty, 0, 0, 0, shim::ScissorState{});
    shim::drawMesh(nullptr, 0, 0, 0, shim::ScissorState{});
    EXPECT_TRUE(meshCalls().empty());

    // First a table whose slot is empty, then no table at all. The slot is refilled before the
    // second draw so that the null table is the only thing left to stop it.
    gdraw.clearSlot(YOXI_GDRAW_SLOT_DRAW_MESH);
    shim::drawMesh(triangle(), 0, 0, 0, shim::ScissorState{});
    shim::shimState().gdraw = nullptr;
    gdraw.setSlot(YOXI_GDRAW_SLOT_DRAW_MESH, reinterpret_cast<void*>(&recordMesh));
    shim::drawMesh(triangle(), 0, 0, 0, shim::ScissorState{});
    EXPECT_TRUE(meshCalls().empty());

    // A later table gets the next draw.
    shim::shimState().gdraw = gdraw.table();
    shim::drawMesh(triangle(), 0, 0, 0, shim::ScissorState{});
    EXPECT_EQ(meshCalls().size(), 1u);
}

// One ScissorState is switched on, off and on again with its region left in place. Zeros in the
// middle call therefore show that a disabled region is not copied and that nothing remains from
// the call before.
TEST_F(RmlMeshTest, TheScissorRegionIsSentOnlyWhileEnabled) {
    shim::ScissorState scissor;
    scissor.enabled = true;
    const std::int32_t region[4] = {5, 6, 300, 200};
    std::memcpy(scissor.region, region, sizeof region);
    shim::CompiledMesh* mesh = triangle();
    shim::drawMesh(mesh, 0, 0, 0, scissor);
    scissor.enabled = false;
    shim::drawMesh(mesh, 0, 0, 0, scissor);
    scissor.enabled = true;
    shim::drawMesh(mesh, 0, 0, 0, scissor);
    ASSERT_EQ(meshCalls().size(), 3u);
    // Flags are 4 without a scissor and 12 with one, so enabling it adds the bit of value 8.
    EXPECT_EQ(meshCalls()[0].state.flags, 12);
    EXPECT_EQ(meshCalls()[1].state.flags, 4);
    EXPECT_EQ(meshCalls()[2].state.flags, 12);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(meshCalls()[0].state.scissor[i], region[i]);
        EXPECT_EQ(meshCalls()[1].state.scissor[i], 0);
        EXPECT_EQ(meshCalls()[2].state.scissor[i], region[i]);
    }
}

TEST_F(RmlMeshTest, GeneratedTexturesAreRecordsDrawnTexturedWhenTheyHoldATexture) {
    const std::uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    const std::uintptr_t made = shim::generateTextureHandle(pixels, 2, 1);
    ASSERT_NE(made, 0u);
    ASSERT_EQ(gdraw.textures.size(), 1u);
    // Uploaded unchanged: RmlUi's pixels are already premultiplied.
    EXPECT_EQ(gdraw.textures[0].pixels, std::vector<std::uint8_t>(pixels, pixels + 8));

    // From here the fake table yields no texture. The handle must still be nonzero, and a draw
    // with it falls back to the untextured form instead of being dropped.
    gdraw.closeReturnsNull = true;
    const std::uintptr_t failed = shim::generateTextureHandle(pixels, 2, 1);
    EXPECT_NE(failed, 0u);  // still a handle

    shim::CompiledMesh* mesh = triangle();
    shim::drawMesh(mesh, 0, 0, made, shim::ScissorState{});
    shim::drawMesh(mesh, 0, 0, failed, shim::ScissorState{});
    ASSERT_EQ(meshCalls().size(), 2u);
    EXPECT_EQ(meshCalls()[0].state.textured, 1);
    EXPECT_EQ(meshCalls()[0].state.texture, &gdraw.textures[0].host);
    EXPECT_EQ(meshCalls()[1].state.textured, 0);
    EXPECT_EQ(meshCalls()[1].state.texture, nullptr);
}

TEST_F(RmlMeshTest, LoadedTexturesComeFromTheImageCache) {
    const std::vector<std::uint8_t> rgba(3 * 2 * 4, 255);
    rendertest::writePng("panel.png", 3, 2, rgba);

    // Starting values that no image can have, so the sizes checked below must have been written by
    // the call.
    std::int32_t w = -1, h = -1;
    const std::uintptr_t handle = shim::loadTextureHandle("panel.png", w, h);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(handle, reinterpret_cast<std::uintptr_t>(&shim::textureForPath("panel.png")));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The path ends at a NUL byte; a second request is the same record.
    std::int32_t w2 = 0, h2 = 0;
    // The explicit length 14 is 9 characters of path, the NUL and 4 of junk. Without it the string
    // would end at the NUL and the case would test nothing.
    EXPECT_EQ(shim::loadTextureHandle(std::string("panel.png\0junk", 14), w2, h2), handle);
    EXPECT_EQ(gdraw.textures.size(), 1u);

    std::int32_t mw = 7, mh = 8;
    // A failed load returns 0 and leaves both sizes as the caller set them.
    EXPECT_EQ(shim::loadTextureHandle("missing.png", mw, mh), 0u);
    EXPECT_EQ(mw, 7);
    EXPECT_EQ(mh, 8);
}

}  // namespace
