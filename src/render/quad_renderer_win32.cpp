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

// The constants of one quad, copied byte for byte into the shader's buffer, so order and size must
// agree with the shader's declaration. `tint` is premultiplied rgba, `rect` is x, y, width and
// height in target pixels, and `vp` holds the target's width and height, then 1 or 0 for
// alphaOnly, then an unused 0.
struct QuadConstants {
    float tint[4];
    float rect[4];
    float vp[4];
};
// Direct3D 11 requires constant buffer sizes in multiples of 16 bytes; 48 is three such registers.
static_assert(sizeof(QuadConstants) == 48, "three float4 values");

// Takes the pointer by reference and nulls it, so releasing the same member a second time does
// nothing.
template <class T>
void releaseAndClear(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}

// Everything of the game's pipeline state that the quad batch changes besides
// the render target, depth view and viewport, taken with its references when
// the batch begins and given back (and released) when it ends.
class SavedPipelineState {
public:
    // save and restore come in pairs around a batch; between them this object owns one reference
    // to each non-null object it holds.
    void save(ID3D11DeviceContext* context);
    void restore(ID3D11DeviceContext* context);

private:
    void release();

    // Class instances a shader may have bound; the most Direct3D 11 allows.
    static constexpr UINT kMaxClassInstances = 256;

    ID3D11InputLayout* inputLayout_ = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY topology_ = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    ID3D11VertexShader* vertexShader_ = nullptr;
    // The arrays are filled only up to their counts, and those counts also tell release() how many
    // references to give back.
    ID3D11ClassInstance* vertexInstances_[kMaxClassInstances] = {};
    UINT vertexInstanceCount_ = 0;
    ID3D11PixelShader* pixelShader_ = nullptr;
    ID3D11ClassInstance* pixelInstances_[kMaxClassInstances] = {};
    UINT pixelInstanceCount_ = 0;
    // For constants, sampler and resource only slot 0 is kept, because the batch binds no other
    // slot.
    ID3D11Buffer* vertexConstants_ = nullptr;
    ID3D11Buffer* pixelConstants_ = nullptr;
    ID3D11SamplerState* sampler_ = nullptr;
    ID3D11ShaderResourceView* resource_ = nullptr;
    ID3D11RasterizerState* rasterizer_ = nullptr;
    ID3D11DepthStencilState* depthStencil_ = nullptr;
    UINT stencilRef_ = 0;
    ID3D11BlendState* blend_ = nullptr;
    float blendFactor_[4] = {};
    UINT sampleMask_ = 0xffffffffu;
};

void SavedPipelineState::save(ID3D11DeviceContext* context) {
    // Drops what an earlier save may still hold; the getters below overwrite the pointers, and
    // those references would leak.
    release();
    context->IAGetInputLayout(&inputLayout_);
    context->IAGetPrimitiveTopology(&topology_);
    // The count goes in as the array's capacity and comes back as the number of instances bound,
    // so it has to be set before each call.
    vertexInstanceCount_ = kMaxClassInstances;
    context->VSGetShader(&vertexShader_, vertexInstances_, &vertexInstanceCount_);
    pixelInstanceCount_ = kMaxClassInstances;
    context->PSGetShader(&pixelShader_, pixelInstances_, &pixelInstanceCount_);
    context->VSGetConstantBuffers(0, 1, &vertexConstants_);
    context->PSGetConstantBuffers(0, 1, &pixelConstants_);
    context->PSGetSamplers(0, 1, &sampler_);
    context->PSGetShaderResources(0, 1, &resource_);
    context->RSGetState(&rasterizer_);
    context->OMGetDepthStencilState(&depthStencil_, &stencilRef_);
    context->OMGetBlendState(&blend_, blendFactor_, &sampleMask_);
}

// Null members are passed on as they are, which unbinds the slot, just as the game had it.
// Topology, stencil reference, blend factor and sample mask are plain values and need no release.
void SavedPipelineState::restore(ID3D11DeviceContext* context) {
    context->IASetInputLayout(inputLayout_);
    context->IASetPrimitiveTopology(topology_);
    context->VSSetShader(vertexShader_, vertexInstances_, vertexInstanceCount_);
    context->PSSetShader(pixelShader_, pixelInstances_, pixelInstanceCount_);
    context->VSSetConstantBuffers(0, 1, &vertexConstants_);
    context->PSSetConstantBuffers(0, 1, &pixelConstants_);
    context->PSSetSamplers(0, 1, &sampler_);
    context->PSSetShaderResources(0, 1, &resource_);
    context->RSSetState(rasterizer_);
    context->OMSetDepthStencilState(depthStencil_, stencilRef_);
    context->OMSetBlendState(blend_, blendFactor_, sampleMask_);
    // Only after the setters: the context now holds its own references, so the saved ones can go.
    release();
}

void SavedPipelineState::release() {
    releaseAndClear(inputLayout_);
    releaseAndClear(vertexShader_);
    // Must run before the count is cleared, as the count says which entries are filled.
    for (UINT i = 0; i < vertexInstanceCount_ && i < kMaxClassInstances; ++i)
        releaseAndClear(vertexInstances_[i]);
    vertexInstanceCount_ = 0;
    releaseAndClear(pixelShader_);
    for (UINT i = 0; i < pixelInstanceCount_ && i < kMaxClassInstances; ++i)
        releaseAndClear(pixelInstances_[i]);
    pixelInstanceCount_ = 0;
    releaseAndClear(vertexConstants_);
    releaseAndClear(pixelConstants_);
    releaseAndClear(sampler_);
    releaseAndClear(resource_);
    releaseAndClear(rasterizer_);
    releaseAndClear(depthStencil_);
    releaseAndClear(blend_);
}

// Draws each quad as a four-vertex strip without a vertex buffer, its placement and colour passed
// in one constant buffer. The order is init, then begin, any number of draws, and end; begin, draw
// and end use the context unchecked, so they may run only while ready() is true. The game's state
// is held from begin to end.
class Direct3DQuadRenderer final : public QuadRenderer {
public:
    bool ready() const override { return ready_; }
    bool init(HostTexture* texture) override;
    bool onDeviceOf(HostTexture* texture) const override;
    void begin(std::int32_t w, std::int32_t h) override;
    void draw(void* view, float x, float y, float w, float h, const QuadTint& tint,
              bool alphaOnly) override;
    void end() override;

private:
    // Compiles one entry point; logs and returns null on error.
    ID3DBlob* compile(const char* entry, const char* target, const char* what);
    // Makes the pipeline's objects on device_; false when one is missing.
    bool build();
    // Releases every object of the pipeline, its device and context included.
    void releaseAll();

    // The device the pipeline was made on (ready or failed), with a
    // reference: while it is held, no other device can have its address.
    ID3D11Device* device_ = nullptr;
    // The device's immediate context, held with a reference; the same one the game binds its state
    // on, hence the saving and restoring.
    ID3D11DeviceContext* context_ = nullptr;
    ID3D11VertexShader* vertexShader_ = nullptr;
    ID3D11PixelShader* pixelShader_ = nullptr;
    ID3D11Buffer* constants_ = nullptr;
    ID3D11BlendState* blend_ = nullptr;
    ID3D11SamplerState* sampler_ = nullptr;
    ID3D11RasterizerState* rasterizer_ = nullptr;
    ID3D11DepthStencilState* depthStencil_ = nullptr;
    // View of a single white pixel, bound when a quad has no texture.
    ID3D11ShaderResourceView* whiteView_ = nullptr;
    bool ready_ = false;
    // Tells a failed attempt from none at all, so that init does not compile and build again on
    // every call for the same device.
    bool failed_ = false;

    // The game's target and depth view, owned from begin to end.
    ID3D11RenderTargetView* savedTarget_ = nullptr;
    ID3D11DepthStencilView* savedDepth_ = nullptr;
    D3D11_VIEWPORT savedViewport_{};
    UINT savedViewportCount_ = 0;
    SavedPipelineState savedState_;
    // Set by begin and read by each draw: the display area's top left corner within the target,
    // and the target's size.
    float offsetX_ = 0, offsetY_ = 0, viewportWidth_ = 0, viewportHeight_ = 0;
};

// The device a texture of the game's was made on, with a reference; null
// when it has none.
ID3D11Device* deviceOf(HostTexture* texture) {
    if (texture == nullptr || texture->resource == nullptr) return nullptr;
    ID3D11Device* device = nullptr;
    // GetDevice adds a reference, which the caller must release or keep.
    static_cast<ID3D11DeviceChild*>(texture->resource)->GetDevice(&device);
    return device;
}

ID3DBlob* Direct3DQuadRenderer::compile(const char* entry, const char* target, const char* what) {
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    // The size leaves out the terminating NUL of the source text.
    const HRESULT hr = D3DCompile(kQuadShaderHlsl, sizeof kQuadShaderHlsl - 1, nullptr, nullptr,
                                  nullptr, entry, target, 0, 0, &code, &errors);
    if (FAILED(hr) || code == nullptr) {
        // Stands in when the compiler gives no message, so that the log call has a string to
        // print.
        const char* message = "?";
        if (errors != nullptr && errors->GetBufferPointer() != nullptr)
            message = static_cast<const char*>(errors->GetBufferPointer());
        shimLog("raw: %s compile failed: %s", what, message);
        releaseAndClear(errors);
        releaseAndClear(code);
        return nullptr;
    }
    // The compiler may hand back warnings on success too, so this blob is released on both paths.
    releaseAndClear(errors);
    return code;
}

bool Direct3DQuadRenderer::onDeviceOf(HostTexture* texture) const {
    ID3D11Device* device = deviceOf(texture);
    if (device == nullptr) return false;
    // Comparing addresses is enough, because device_ is held with a reference. Before the first
    // init device_ is null and nothing matches.
    const bool same = device == device_;
    device->Release();
    return same;
}

bool Direct3DQuadRenderer::init(HostTexture* texture) {
    ID3D11Device* device = deviceOf(texture);
    if (device == nullptr) {
        // A texture without a device tells nothing: a pipeline that is ready
        // stays so, any other one has failed on it.
        if (!ready_) failed_ = true;
        return ready_;
    }
    if (device == device_) {
        // The same device: ready or failed, that stays as it is.
        device->Release();
        if (ready_ || failed_) return ready_;
    } else {
        // Another device: nothing made on the earlier one is used again.
        releaseAll();
        // The reference from deviceOf is taken over here and lives until releaseAll, so it is not
        // released as in the branch above.
        device_ = device;
    }
    device_->GetImmediateContext(&context_);
    ready_ = build();
    // From here exactly one of ready_ and failed_ is true, which is what the early return for the
    // same device relies on.
    failed_ = !ready_;
    return ready_;
}

// Also used before anything was made, as null members are skipped. Both flags are cleared so that
// the next device gets a fresh attempt.
void Direct3DQuadRenderer::releaseAll() {
    releaseAndClear(savedTarget_);
    releaseAndClear(savedDepth_);
    releaseAndClear(whiteView_);
    releaseAndClear(depthStencil_);
    releaseAndClear(rasterizer_);
    releaseAndClear(sampler_);
    releaseAndClear(blend_);
    releaseAndClear(constants_);
    releaseAndClear(pixelShader_);
    releaseAndClear(vertexShader_);
    releaseAndClear(context_);
    releaseAndClear(device_);
    ready_ = false;
    failed_ = false;
}

// On failure the objects made so far stay in their members, to be released by releaseAll when
// another device comes; ready_ stays false, so they are not drawn with.
bool Direct3DQuadRenderer::build() {
    if (context_ == nullptr) return false;

    ID3DBlob* vs = compile("vs_main", "vs_4_0", "VS");
    if (vs == nullptr) return false;
    ID3DBlob* ps = compile("ps_main", "ps_4_0", "PS");
    if (ps == nullptr) {
        // The first blob is local, so it has to be released by hand on this path.
        vs->Release();
        return false;
    }
    HRESULT hr = device_->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                                             &vertexShader_);
    if (SUCCEEDED(hr)) {
        hr = device_->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr,
                                        &pixelShader_);
    }
    // Released whether or not creation worked: a shader object does not need its bytecode once it
    // is made.
    vs->Release();
    ps->Release();
    if (FAILED(hr) || vertexShader_ == nullptr || pixelShader_ == nullptr) return false;

    // Each creation is checked; an object that failed stays null and the
    // pipeline is not ready.

    D3D11_BUFFER_DESC cb{};
    cb.ByteWidth = sizeof(QuadConstants);
    // Dynamic with CPU write access, because draw maps the buffer anew for each quad.
    cb.Usage = D3D11_USAGE_DYNAMIC;
    cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    cb.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (FAILED(device_->CreateBuffer(&cb, nullptr, &constants_))) releaseAndClear(constants_);

    D3D11_BLEND_DESC bd{};
    // Premultiplied blending: source + target x (1 - source alpha). Half-transparent white is
    // (0.5, 0.5, 0.5, 0.5); over a target value of 0.4 it gives 0.5 + 0.4 x 0.5 = 0.7. Multiplying
    // the source by its alpha here would darken it a second time.
    bd.RenderTarget[0].BlendEnable = TRUE;
    bd.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
    bd.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    bd.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    bd.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    bd.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    bd.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    bd.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    if (FAILED(device_->CreateBlendState(&bd, &blend_))) releaseAndClear(blend_);

    D3D11_SAMPLER_DESC sd{};
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    // Clamping keeps the filter from blending in texels of the opposite edge along a quad's
    // border.
    sd.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    // The zeroed description would limit sampling to the largest mip level; this lifts the limit.
    sd.MaxLOD = FLT_MAX;
    if (FAILED(device_->CreateSamplerState(&sd, &sampler_))) releaseAndClear(sampler_);

    D3D11_RASTERIZER_DESC rd{};
    rd.FillMode = D3D11_FILL_SOLID;
    // With no culling, the winding of the strip's triangles does not matter. Scissoring stays off
    // from the zeroed description, so a scissor rectangle of the game's does not cut the quads.
    rd.CullMode = D3D11_CULL_NONE;
    rd.DepthClipEnable = TRUE;
    if (FAILED(device_->CreateRasterizerState(&rd, &rasterizer_))) releaseAndClear(rasterizer_);

    D3D11_DEPTH_STENCIL_DESC dd{};
    // Quads neither test nor write depth, so later ones cover earlier ones in drawing order.
    dd.DepthEnable = FALSE;
    dd.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    dd.StencilEnable = FALSE;
    if (FAILED(device_->CreateDepthStencilState(&dd, &depthStencil_)))
        releaseAndClear(depthStencil_);

    D3D11_TEXTURE2D_DESC td{};
    td.Width = 1;
    td.Height = 1;
    td.MipLevels = 1;
    td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    td.SampleDesc.Count = 1;
    // An immutable texture must get its pixels at creation, hence the initial data, whose row
    // pitch is 4 bytes for the one pixel.
    td.Usage = D3D11_USAGE_IMMUTABLE;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    static const std::uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    D3D11_SUBRESOURCE_DATA init{kWhite, 4, 0};
    ID3D11Texture2D* white = nullptr;
    if (SUCCEEDED(device_->CreateTexture2D(&td, &init, &white)) && white != nullptr) {
        if (FAILED(device_->CreateShaderResourceView(white, nullptr, &whiteView_)))
            releaseAndClear(whiteView_);
        // The view keeps its own reference to the texture, so the local one can go.
        white->Release();
    }

    // The rasterizer and depth-stencil states are needed: the batch binds
    // them, and a null one would leave the game's culling or depth test on.
    const bool complete = whiteView_ != nullptr && sampler_ != nullptr &&
                          vertexShader_ != nullptr && pixelShader_ != nullptr &&
                          constants_ != nullptr && blend_ != nullptr && rasterizer_ != nullptr &&
                          depthStencil_ != nullptr;
    shimLog("raw: pipeline init %s (dev=%p)", complete ? "OK" : "FAILED",
            static_cast<void*>(device_));
    return complete;
}

// Everything is read from the context before anything is set; the other way round, end would give
// the game the batch's own state back.
void Direct3DQuadRenderer::begin(std::int32_t w, std::int32_t h) {
    // The getter below overwrites these pointers, so references left from an earlier batch are
    // dropped first.
    releaseAndClear(savedTarget_);
    releaseAndClear(savedDepth_);
    context_->OMGetRenderTargets(1, &savedTarget_, &savedDepth_);
    savedViewportCount_ = 1;
    context_->RSGetViewports(&savedViewportCount_, &savedViewport_);
    // Only one viewport structure is kept, so the count must not exceed it.
    if (savedViewportCount_ > 1) savedViewportCount_ = 1;
    savedState_.save(context_);

    // Without a bound target, or with one that is not a 2D texture, the display size stands for
    // the target size and both offsets become 0.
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
            // GetResource added a reference, which is returned for every kind of resource.
            resource->Release();
        }
    }
    // The display area is centred in the target.
    offsetX_ = (targetWidth - static_cast<float>(w)) * 0.5f;
    // A display of 1280 x 720 in a 1920 x 1080 target gives offsets of 320 and 180. A target
    // smaller than the display gives negative offsets, so the edges are cut evenly on both sides.
    offsetY_ = (targetHeight - static_cast<float>(h)) * 0.5f;
    viewportWidth_ = targetWidth;
    viewportHeight_ = targetHeight;

    // The same target is bound again, but without a depth view; end puts the depth view back.
    context_->OMSetRenderTargets(1, &savedTarget_, nullptr);
    // Covers the whole target, not only the display area, so that positions with the offset added
    // are plain target pixels.
    D3D11_VIEWPORT vp{0.0f, 0.0f, targetWidth, targetHeight, 0.0f, 1.0f};
    context_->RSSetViewports(1, &vp);
    // There is no vertex data: the vertex shader has only the vertex number and the constants to
    // work from.
    context_->IASetInputLayout(nullptr);
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // Shaders, sampler and states are bound once for the batch; draw sets only the constants and
    // the texture.
    context_->VSSetShader(vertexShader_, nullptr, 0);
    context_->PSSetShader(pixelShader_, nullptr, 0);
    context_->PSSetSamplers(0, 1, &sampler_);
    context_->RSSetState(rasterizer_);
    context_->OMSetDepthStencilState(depthStencil_, 0);
    const float blendFactor[4] = {0, 0, 0, 0};
    // The blend factor has no effect with the blend modes chosen in build; the full mask lets
    // every sample be written.
    context_->OMSetBlendState(blend_, blendFactor, 0xffffffffu);
}

void Direct3DQuadRenderer::draw(void* view, float x, float y, float w, float h,
                                const QuadTint& tint, bool alphaOnly) {
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Discarding gives fresh memory at each map, so quads already queued keep their own constants
    // although all share this buffer. If mapping fails, this quad is left out and the batch goes
    // on.
    if (FAILED(context_->Map(constants_, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)) ||
        mapped.pData == nullptr)
        return;
    // The centring offset is added here, so callers stay in display pixels: with offsets of 320
    // and 180, a quad at (10, 20) lands at (330, 200).
    const QuadConstants c = {{tint.r, tint.g, tint.b, tint.a},
                             {x + offsetX_, y + offsetY_, w, h},
                             {viewportWidth_, viewportHeight_, alphaOnly ? 1.0f : 0.0f, 0.0f}};
    std::memcpy(mapped.pData, &c, sizeof c);
    context_->Unmap(constants_, 0);
    // Both stages get the same buffer, as placement and colour travel in one structure.
    context_->VSSetConstantBuffers(0, 1, &constants_);
    context_->PSSetConstantBuffers(0, 1, &constants_);
    // A solid quad takes the same path as a textured one, with the white pixel as its texture.
    ID3D11ShaderResourceView* srv =
        view != nullptr ? static_cast<ID3D11ShaderResourceView*>(view) : whiteView_;
    context_->PSSetShaderResources(0, 1, &srv);
    // Four vertices of a triangle strip make the two triangles of the rectangle.
    context_->Draw(4, 0);
}

// Must follow begin, since it gives back what begin saved and releases those references.
void Direct3DQuadRenderer::end() {
    // Unbinds the last quad's texture before the targets change, because Direct3D 11 does not let
    // a resource be shader input and render target at once.
    ID3D11ShaderResourceView* none = nullptr;
    context_->PSSetShaderResources(0, 1, &none);
    context_->OMSetRenderTargets(1, &savedTarget_, savedDepth_);
    // A count of 0 means the game had no viewport bound, so there is none to put back.
    if (savedViewportCount_ != 0) context_->RSSetViewports(1, &savedViewport_);
    releaseAndClear(savedTarget_);
    releaseAndClear(savedDepth_);
    // Everything else the batch bound goes back to what the game had.
    savedState_.restore(context_);
}

}  // namespace

QuadRenderer& platformQuadRenderer() {
    // Made on the first call and left allocated, so no Direct3D object is released while the
    // process shuts down. Creating it touches no device; that waits for init.
    static Direct3DQuadRenderer* pipeline = new Direct3DQuadRenderer();  // never destroyed
    return *pipeline;
}

}  // namespace shim
