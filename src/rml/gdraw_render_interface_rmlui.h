// RmlUi's render interface over the game's GDraw table: every mesh RmlUi
// produces goes to draw_mesh as one indexed triangle mesh, in RmlUi's pixel
// coordinates; textures are the library's texture records.
#pragma once

#include <RmlUi/Core/RenderInterface.h>

#include "mesh_drawing.h"

namespace shim {

class GDrawRenderInterface : public Rml::RenderInterface {
public:
    GDrawRenderInterface() = default;
    ~GDrawRenderInterface() override = default;

    Rml::CompiledGeometryHandle CompileGeometry(Rml::Span<const Rml::Vertex> vertices,
                                                Rml::Span<const int> indices) override;
    void RenderGeometry(Rml::CompiledGeometryHandle geometry, Rml::Vector2f translation,
                        Rml::TextureHandle texture) override;
    void ReleaseGeometry(Rml::CompiledGeometryHandle geometry) override;

    Rml::TextureHandle LoadTexture(Rml::Vector2i& textureDimensions,
                                   const Rml::String& source) override;
    Rml::TextureHandle GenerateTexture(Rml::Span<const Rml::byte> source,
                                       Rml::Vector2i sourceDimensions) override;
    void ReleaseTexture(Rml::TextureHandle texture) override;

    void EnableScissorRegion(bool enable) override;
    void SetScissorRegion(Rml::Rectanglei region) override;

    const ScissorState& scissor() const { return scissor_; }

private:
    ScissorState scissor_;
};

// The one instance, made on first use.
GDrawRenderInterface& gdrawRenderInterface();

}  // namespace shim
