/*
 * Adapts RmlUi's render calls to the mesh and texture functions of mesh_drawing. Handles are the
 * addresses of CompiledMesh and TextureRecord objects cast to integers, with 0 for no texture.
 * Scissor calls draw nothing; they only update scissor_, which the next RenderGeometry passes
 * along.
 */
#include "gdraw_render_interface_rmlui.h"

#include <cstddef>

#include <RmlUi/Core/Vertex.h>

namespace shim {

// compileMesh reads RmlUi's vertices by byte offset.
static_assert(sizeof(Rml::Vertex) == kRmlVertexSize, "RmlUi vertex size");
// A different vertex layout in RmlUi stops the build here and cannot turn into wrong colours or
// coordinates at run time.
static_assert(offsetof(Rml::Vertex, colour) == kRmlVertexColourOffset, "RmlUi vertex colour");
static_assert(offsetof(Rml::Vertex, tex_coord) == kRmlVertexTexCoordOffset,
              "RmlUi vertex texture coordinate");

// The mesh is a copy on the heap, so the spans need not outlive the call. Each handle must come
// back through ReleaseGeometry once.
Rml::CompiledGeometryHandle GDrawRenderInterface::CompileGeometry(
    Rml::Span<const Rml::Vertex> vertices, Rml::Span<const int> indices) {
    return reinterpret_cast<Rml::CompiledGeometryHandle>(
        compileMesh(vertices.data(), vertices.size(), indices.data(), indices.size()));
}

void GDrawRenderInterface::RenderGeometry(Rml::CompiledGeometryHandle geometry,
                                          Rml::Vector2f translation, Rml::TextureHandle texture) {
    drawMesh(reinterpret_cast<const CompiledMesh*>(geometry), translation.x, translation.y, texture,
             scissor_);
}

void GDrawRenderInterface::ReleaseGeometry(Rml::CompiledGeometryHandle geometry) {
    releaseMesh(reinterpret_cast<CompiledMesh*>(geometry));
}

// The caller's dimensions change only when a texture was loaded; 0 tells RmlUi that loading
// failed.
Rml::TextureHandle GDrawRenderInterface::LoadTexture(Rml::Vector2i& textureDimensions,
                                                     const Rml::String& source) {
    std::int32_t width = textureDimensions.x, height = textureDimensions.y;
    const std::uintptr_t handle = loadTextureHandle(source, width, height);
    if (handle != 0) textureDimensions = Rml::Vector2i(width, height);
    return handle;
}

Rml::TextureHandle GDrawRenderInterface::GenerateTexture(Rml::Span<const Rml::byte> source,
                                                         Rml::Vector2i sourceDimensions) {
    return generateTextureHandle(source.data(), sourceDimensions.x, sourceDimensions.y);
}

// Textures live until the process ends.
void GDrawRenderInterface::ReleaseTexture(Rml::TextureHandle) {}

// Switching off keeps the stored region, so switching on again without a new region reuses the
// last one.
void GDrawRenderInterface::EnableScissorRegion(bool enable) { scissor_.enabled = enable; }

// Stored as edges, not as a size: a 100 x 50 region at (10, 20) becomes 10, 20, 110, 70. drawMesh
// copies the four values as one block, so their order matters.
void GDrawRenderInterface::SetScissorRegion(Rml::Rectanglei region) {
    scissor_.region[0] = region.Left();
    scissor_.region[1] = region.Top();
    scissor_.region[2] = region.Right();
    scissor_.region[3] = region.Bottom();
}

GDrawRenderInterface& gdrawRenderInterface() {
    // Never destroyed: RmlUi is never shut down and may use it to the end.
    static GDrawRenderInterface* instance = new GDrawRenderInterface();
    return *instance;
}

}  // namespace shim
