// RmlUi's meshes and textures as the game's GDraw table takes them: the part
// of the RmlUi render interface that needs no RmlUi type, so every build
// compiles and tests it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "yoxi_shim.h"

namespace shim {

// RmlUi's vertex as it lies in memory: position (two floats) at 0, RGBA
// colour bytes (premultiplied) at 8, texture coordinate (two floats) at 12.
constexpr std::size_t kRmlVertexSize = 20;
constexpr std::size_t kRmlVertexColourOffset = 8;
constexpr std::size_t kRmlVertexTexCoordOffset = 12;

// One compiled geometry; its address is RmlUi's geometry handle. The whole
// mesh takes the colour of its first vertex.
struct CompiledMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The scissor as RmlUi last set it: the region stays stored while the
// scissor is off and is sent again once it is back on.
struct ScissorState {
    bool enabled = false;
    std::int32_t region[4] = {0, 0, 0, 0};  // left, top, right, bottom
};

// Builds a mesh from RmlUi's vertices (kRmlVertexSize bytes each) and
// indices; each index keeps its low 16 bits.
CompiledMesh* compileMesh(const void* rmlVertices, std::size_t vertexCount, const int* indices,
                          std::size_t indexCount);
void releaseMesh(CompiledMesh* mesh);

// Draws the mesh moved by (tx, ty) through draw_mesh, textured when the handle
// is a TextureRecord with a texture. Nothing reaches the table when no table
// is installed, its slot is empty or the mesh has no vertices.
void drawMesh(const CompiledMesh* mesh, float tx, float ty, std::uintptr_t textureHandle,
              const ScissorState& scissor);

// RmlUi's texture handles are TextureRecord addresses. An image file: 0 when
// no texture was made (dimensions untouched), else the record with its size.
std::uintptr_t loadTextureHandle(const std::string& source, std::int32_t& width,
                                 std::int32_t& height);
// Pixels RmlUi made (premultiplied RGBA8): always a record, also when no
// texture was made (meshes using it are drawn untextured).
std::uintptr_t generateTextureHandle(const std::uint8_t* pixels, std::int32_t width,
                                     std::int32_t height);

// The translated vertices of the last draw (tests look at their capacity).
const std::vector<MeshVertex>& meshScratchVertices();

}  // namespace shim
