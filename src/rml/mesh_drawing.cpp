/*
 * Keeps RmlUi geometry in the vertex form draw_mesh takes, and draws it through the game's GDraw
 * table. compileMesh converts a mesh once; drawMesh then copies it, moves the copy and fills the
 * state and buffer blocks for the call. Texture handles are addresses of texture cache records,
 * which is why those records must never move. All draws share one scratch buffer, so two draws
 * must not overlap.
 */
#include "mesh_drawing.h"

#include <cstring>

#include "gdraw.h"
#include "texture_cache.h"

namespace shim {

namespace {

// Every draw copies the translated mesh here; it grows and never shrinks.
std::vector<MeshVertex>& scratch() {
    static std::vector<MeshVertex>* vertices = new std::vector<MeshVertex>();
    return *vertices;
}

// The 16 zero bytes draw_mesh gets in every call.
alignas(16) const std::uint8_t kZeroBlock[16] = {};

}  // namespace

// A null array counts as empty whatever its count says, so the loops below never read through it.
CompiledMesh* compileMesh(const void* rmlVertices, std::size_t vertexCount, const int* indices,
                          std::size_t indexCount) {
    auto* mesh = new CompiledMesh();
    const auto* bytes = static_cast<const std::uint8_t*>(rmlVertices);
    if (bytes == nullptr) vertexCount = 0;
    if (indices == nullptr) indexCount = 0;
    mesh->vertices.resize(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const std::uint8_t* v = bytes + i * kRmlVertexSize;
        MeshVertex& out = mesh->vertices[i];
        // Copied by byte offset, with the position at the start of the vertex; memcpy makes no
        // demand on the alignment of the source.
        std::memcpy(&out.x, v, 4);
        std::memcpy(&out.y, v + 4, 4);
        std::memcpy(&out.u, v + kRmlVertexTexCoordOffset, 4);
        std::memcpy(&out.v, v + kRmlVertexTexCoordOffset + 4, 4);
    }
    if (vertexCount > 0) {
        // The mesh carries a single colour, read from its first vertex and scaled to 0..1: byte
        // 255 gives 1.0 and 51 gives 0.2.
        for (int c = 0; c < 4; ++c) mesh->colour[c] = bytes[kRmlVertexColourOffset + c] / 255.0f;
    }
    mesh->indices.resize(indexCount);
    for (std::size_t i = 0; i < indexCount; ++i)
        mesh->indices[i] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(indices[i]));
    return mesh;
}

void releaseMesh(CompiledMesh* mesh) { delete mesh; }

void drawMesh(const CompiledMesh* mesh, float tx, float ty, std::uintptr_t textureHandle,
              const ScissorState& scissor) {
    if (mesh == nullptr || mesh->vertices.empty()) return;
    auto draw = reinterpret_cast<YoxiGDrawDrawMeshFn>(gdrawSlot(YOXI_GDRAW_SLOT_DRAW_MESH));
    if (draw == nullptr) return;

    std::vector<MeshVertex>& moved = scratch();
    // Starts from the untouched mesh each time, so translations do not add up: x = 10 drawn with
    // tx = 5 is 15 on every such draw.
    moved.assign(mesh->vertices.begin(), mesh->vertices.end());
    for (MeshVertex& v : moved) {
        v.x += tx;
        v.y += ty;
    }

    // A record emptied by forgetTexturesExcept keeps its address but has no texture, so an old
    // handle can still be read here and the mesh is drawn untextured.
    const auto* record = reinterpret_cast<const TextureRecord*>(textureHandle);
    const bool textured = record != nullptr && record->texture != nullptr;

    MeshDrawState state;
    // Clears padding and fields not set below as well, so the table never sees leftover stack
    // bytes.
    std::memset(&state, 0, sizeof state);
    state.flags = YOXI_MESH_FLAGS | (scissor.enabled ? YOXI_MESH_FLAG_SCISSOR : 0);
    state.textured = textured ? 1 : 0;
    state.one = 1;
    state.texture = textured ? record->texture : nullptr;
    state.zeroBlock = kZeroBlock;
    std::memcpy(state.colour, mesh->colour, sizeof state.colour);
    if (scissor.enabled) std::memcpy(state.scissor, scissor.region, sizeof state.scissor);

    MeshBuffers buffers;
    std::memset(&buffers, 0, sizeof buffers);
    // Both pointers borrow: the vertices belong to the scratch buffer, which the next draw
    // overwrites, and the indices to the mesh.
    buffers.vertices = moved.data();
    buffers.indices = mesh->indices.data();
    buffers.vertexCount = static_cast<std::int32_t>(moved.size());
    buffers.indexCount = static_cast<std::int32_t>(mesh->indices.size());
    buffers.vertexFormat = YOXI_MESH_VERTEX_FORMAT;

    MeshDrawReport report;
    std::memset(&report, 0, sizeof report);
    draw(&state, &buffers, nullptr, &report);
}

std::uintptr_t loadTextureHandle(const std::string& source, std::int32_t& width,
                                 std::int32_t& height) {
    // RmlUi's source text is a path; anything after a NUL byte is not.
    TextureRecord& record = textureForPath(source.substr(0, source.find('\0')));
    // Width and height are left alone on failure. The failed record stays cached, so the same
    // source fails again without another file read.
    if (record.texture == nullptr) return 0;
    width = record.width;
    height = record.height;
    return reinterpret_cast<std::uintptr_t>(&record);
}

// The handle is nonzero even for a refused block, because textureFromPixels always returns a
// record; drawMesh then finds no texture in it.
std::uintptr_t generateTextureHandle(const std::uint8_t* pixels, std::int32_t width,
                                     std::int32_t height) {
    return reinterpret_cast<std::uintptr_t>(textureFromPixels(pixels, width, height));
}

// Shows the last drawn mesh after its translation, until the next draw replaces it.
const std::vector<MeshVertex>& meshScratchVertices() { return scratch(); }

}  // namespace shim
