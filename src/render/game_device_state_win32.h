// The game's Direct3D 11 pipeline state, as the quad batch finds it: taken
// once before the library draws and given back once after, every reference
// owned, so nothing the game bound is lost, leaked or released twice.
#pragma once

#include <d3d11.h>

#include "com_ref.h"

namespace shim {

class GameDeviceState {
public:
    // Takes the whole state from the context, with a reference to each object.
    void capture(ID3D11DeviceContext* context);
    // Binds everything taken back, then lets go of the references.
    void restore(ID3D11DeviceContext* context);
    // Lets go of the references without binding anything.
    void reset();

    // The game's first render target (null when none is bound).
    ID3D11RenderTargetView* firstTarget() const { return targets_[0]; }

private:
    // The most class instances a shader may have bound.
    static constexpr UINT kMaxClassInstances = 256;

    template <class T>
    struct Shader {
        Com<T> shader;
        ComArray<ID3D11ClassInstance, kMaxClassInstances> instances;
        UINT instanceCount = 0;
    };

    void releaseShaders();

    ComArray<ID3D11RenderTargetView, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> targets_;
    Com<ID3D11DepthStencilView> depth_;
    D3D11_VIEWPORT viewports_[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
    UINT viewportCount_ = 0;
    D3D11_RECT scissors_[D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE] = {};
    UINT scissorCount_ = 0;

    Com<ID3D11InputLayout> inputLayout_;
    D3D11_PRIMITIVE_TOPOLOGY topology_ = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    ComArray<ID3D11Buffer, D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT> vertexBuffers_;
    UINT strides_[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    UINT offsets_[D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT] = {};
    Com<ID3D11Buffer> indexBuffer_;
    DXGI_FORMAT indexFormat_ = DXGI_FORMAT_UNKNOWN;
    UINT indexOffset_ = 0;

    Shader<ID3D11VertexShader> vertexShader_;
    Shader<ID3D11HullShader> hullShader_;
    Shader<ID3D11DomainShader> domainShader_;
    Shader<ID3D11GeometryShader> geometryShader_;
    Shader<ID3D11PixelShader> pixelShader_;

    // The slots the quad batch binds: vertex constant buffer 0, vertex
    // shader resource 0 (the batch's quad records), pixel shader resource 0
    // and pixel sampler 0. Other slots it leaves alone.
    Com<ID3D11Buffer> vertexConstants_;
    Com<ID3D11ShaderResourceView> vertexResource_;
    Com<ID3D11ShaderResourceView> pixelResource_;
    Com<ID3D11SamplerState> pixelSampler_;

    Com<ID3D11RasterizerState> rasterizer_;
    Com<ID3D11DepthStencilState> depthStencil_;
    UINT stencilRef_ = 0;
    Com<ID3D11BlendState> blend_;
    float blendFactor_[4] = {};
    UINT sampleMask_ = 0xffffffffu;
};

}  // namespace shim
