// The Direct3DQuadRenderer: the library's own small Direct3D 11 quad pipeline. It links
// no Direct3D library: the device comes from a texture the game's GDraw made,
// and only interface methods are called. D3DCompile is the one import.
#include <d3d11.h>
#include <d3dcompiler.h>
#include <windows.h>

#include <cfloat>
#include <cstring>

#include "quad_renderer.h"
#include "quad_shader.h"
#include "shim_log.h"

namespace shim {

namespace {

struct QuadConstants {
    float tint[4];
    float rect[4];
    float vp[4];
};
static_assert(sizeof(QuadConstants) == 48, "three float4 values");

template <class T>
void releaseAndClear(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}

class Direct3DQuadRenderer final : public QuadRenderer {
public:
    bool ready() const override { return ready_; }
    bool init(HostTexture* texture) override;
    void begin(std::int32_t w, std::int32_t h) override;
    void draw(void* view, float x, float y, float w, float h, const QuadTint& tint,
              bool alphaOnly) override;
    void end() override;

private:
    // Compiles one entry point; logs and returns null on error.
    ID3DBlob* compile(const char* entry, const char* target, const char* what);

    ID3D11Device* device_ = nullptr;
    ID3D11DeviceContext* context_ = nullptr;
    ID3D11VertexShader* vertexShader_ = nullptr;
    ID3D11PixelShader* pixelShader_ = nullptr;
    ID3D11Buffer* constants_ = nullptr;
    ID3D11BlendState* blend_ = nullptr;
    ID3D11SamplerState* sampler_ = nullptr;
    ID3D11RasterizerState* rasterizer_ = nullptr;
    ID3D11DepthStencilState* depthStencil_ = nullptr;
    ID3D11ShaderResourceView* whiteView_ = nullptr;
    bool ready_ = false;
    bool failed_ = false;

    ID3D11RenderTargetView* savedTarget_ = nullptr;
    ID3D11DepthStencilView* savedDepth_ = nullptr;
    D3D11_VIEWPORT savedViewport_{};
    UINT savedViewportCount_ = 0;
    float offsetX_ = 0, offsetY_ = 0, viewportWidth_ = 0, viewportHeight_ = 0;
};

ID3DBlob* Direct3DQuadRenderer::compile(const char* entry, const char* target, const char* what) {
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    const HRESULT hr = D3DCompile(kQuadShaderHlsl, sizeof kQuadShaderHlsl - 1, nullptr, nullptr,
                                  nullptr, entry, target, 0, 0, &code, &errors);
    if (FAILED(hr) || code == nullptr) {
        const char* message = "?";
        if (errors != nullptr && errors->GetBufferPointer() != nullptr)
            message = static_cast<const char*>(errors->GetBufferPointer());
        shimLog("raw: %s compile failed: %s", what, message);
        releaseAndClear(errors);
        releaseAndClear(code);
        return nullptr;
    }
    releaseAndClear(errors);
    return code;
}

bool Direct3DQuadRenderer::init(HostTexture* texture) {
    if (ready_) return true;
    if (failed_) return false;
    if (texture == nullptr || texture->resource == nullptr) return false;

    static_cast<ID3D11DeviceChild*>(texture->resource)->GetDevice(&device_);
    if (device_ == nullptr) {
        failed_ = true;
        return false;
    }
    device_->GetImmediateContext(&context_);

    ID3DBlob* vs = compile("vs_main", "vs_4_0", "VS");
    if (vs == nullptr) {
        failed_ = true;
        return false;
    }
    ID3DBlob* ps = compile("ps_main", "ps_4_0", "PS");
    if (ps == nullptr) {
        vs->Release();
        failed_ = true;
        return false;
    }
    HRESULT hr = device_->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                                             &vertexShader_);
    if (SUCCEEDED(hr)) {
        hr = device_->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr,
                                        &pixelShader_);
    }
    vs->Release();
    ps->Release();
    if (FAILED(hr) || vertexShader_ == nullptr || pixelShader_ == nullptr) {
        failed_ = true;
        return false;
    }

    D3D11_BUFFER_DESC cb{};
    cb.ByteWidth = sizeof(QuadConstants);
    cb.Usage = D3D11_USAGE_DYNAMIC;
    cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    cb.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    device_->CreateBuffer(&cb, nullptr, &constants_);

    D3D11_BLEND_DESC bd{};
    bd.RenderTarget[0].BlendEnable = TRUE;
    bd.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
    bd.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    bd.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    bd.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    bd.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    bd.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    bd.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    device_->CreateBlendState(&bd, &blend_);

    D3D11_SAMPLER_DESC sd{};
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sd.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.MaxLOD = FLT_MAX;
    device_->CreateSamplerState(&sd, &sampler_);

    D3D11_RASTERIZER_DESC rd{};
    rd.FillMode = D3D11_FILL_SOLID;
    rd.CullMode = D3D11_CULL_NONE;
    rd.DepthClipEnable = TRUE;
    device_->CreateRasterizerState(&rd, &rasterizer_);

    D3D11_DEPTH_STENCIL_DESC dd{};
    dd.DepthEnable = FALSE;
    dd.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    dd.StencilEnable = FALSE;
    device_->CreateDepthStencilState(&dd, &depthStencil_);

    D3D11_TEXTURE2D_DESC td{};
    td.Width = 1;
    td.Height = 1;
    td.MipLevels = 1;
    td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    td.SampleDesc.Count = 1;
    td.Usage = D3D11_USAGE_IMMUTABLE;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    static const std::uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    D3D11_SUBRESOURCE_DATA init{kWhite, 4, 0};
    ID3D11Texture2D* white = nullptr;
    if (SUCCEEDED(device_->CreateTexture2D(&td, &init, &white)) && white != nullptr) {
        device_->CreateShaderResourceView(white, nullptr, &whiteView_);
        white->Release();
    }

    ready_ = whiteView_ != nullptr && sampler_ != nullptr && vertexShader_ != nullptr &&
             pixelShader_ != nullptr && constants_ != nullptr && blend_ != nullptr;
    shimLog("raw: pipeline init %s (dev=%p)", ready_ ? "OK" : "FAILED",
            static_cast<void*>(device_));
    if (!ready_) failed_ = true;
    return ready_;
}

void Direct3DQuadRenderer::begin(std::int32_t w, std::int32_t h) {
    releaseAndClear(savedTarget_);
    releaseAndClear(savedDepth_);
    context_->OMGetRenderTargets(1, &savedTarget_, &savedDepth_);
    savedViewportCount_ = 1;
    context_->RSGetViewports(&savedViewportCount_, &savedViewport_);
    if (savedViewportCount_ > 1) savedViewportCount_ = 1;

    float targetWidth = static_cast<float>(w);
    float targetHeight = static_cast<float>(h);
    if (savedTarget_ != nullptr) {
        ID3D11Resource* resource = nullptr;
        savedTarget_->GetResource(&resource);
        if (resource != nullptr) {
            D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
            resource->GetType(&dimension);
            if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
                D3D11_TEXTURE2D_DESC desc{};
                static_cast<ID3D11Texture2D*>(resource)->GetDesc(&desc);
                targetWidth = static_cast<float>(desc.Width);
                targetHeight = static_cast<float>(desc.Height);
            }
            resource->Release();
        }
    }
    // The display area is centred in the target.
    offsetX_ = (targetWidth - static_cast<float>(w)) * 0.5f;
    offsetY_ = (targetHeight - static_cast<float>(h)) * 0.5f;
    viewportWidth_ = targetWidth;
    viewportHeight_ = targetHeight;

    context_->OMSetRenderTargets(1, &savedTarget_, nullptr);
    D3D11_VIEWPORT vp{0.0f, 0.0f, targetWidth, targetHeight, 0.0f, 1.0f};
    context_->RSSetViewports(1, &vp);
    context_->IASetInputLayout(nullptr);
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    context_->VSSetShader(vertexShader_, nullptr, 0);
    context_->PSSetShader(pixelShader_, nullptr, 0);
    context_->PSSetSamplers(0, 1, &sampler_);
    context_->RSSetState(rasterizer_);
    context_->OMSetDepthStencilState(depthStencil_, 0);
    const float blendFactor[4] = {0, 0, 0, 0};
    context_->OMSetBlendState(blend_, blendFactor, 0xffffffffu);
}

void Direct3DQuadRenderer::draw(void* view, float x, float y, float w, float h,
                                const QuadTint& tint, bool alphaOnly) {
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(context_->Map(constants_, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)) ||
        mapped.pData == nullptr)
        return;
    const QuadConstants c = {{tint.r, tint.g, tint.b, tint.a},
                             {x + offsetX_, y + offsetY_, w, h},
                             {viewportWidth_, viewportHeight_, alphaOnly ? 1.0f : 0.0f, 0.0f}};
    std::memcpy(mapped.pData, &c, sizeof c);
    context_->Unmap(constants_, 0);
    context_->VSSetConstantBuffers(0, 1, &constants_);
    context_->PSSetConstantBuffers(0, 1, &constants_);
    ID3D11ShaderResourceView* srv =
        view != nullptr ? static_cast<ID3D11ShaderResourceView*>(view) : whiteView_;
    context_->PSSetShaderResources(0, 1, &srv);
    context_->Draw(4, 0);
}

void Direct3DQuadRenderer::end() {
    ID3D11ShaderResourceView* none = nullptr;
    context_->PSSetShaderResources(0, 1, &none);
    context_->OMSetRenderTargets(1, &savedTarget_, savedDepth_);
    if (savedViewportCount_ != 0) context_->RSSetViewports(1, &savedViewport_);
    releaseAndClear(savedTarget_);
    releaseAndClear(savedDepth_);
}

}  // namespace

QuadRenderer& platformQuadRenderer() {
    static Direct3DQuadRenderer* pipeline = new Direct3DQuadRenderer();  // never destroyed
    return *pipeline;
}

}  // namespace shim
