// The Direct3DQuadRenderer: the library's own small Direct3D 11 quad pipeline. It links
// no Direct3D library: the device comes from a texture the game's GDraw made,
// and only interface methods are called. D3DCompile is the one import.
//
// Quads are batched: between begin and end they are appended, in drawing
// order, to one list of quad records; end (or a full batch) writes them into
// one dynamic texture the vertex shader reads, with a single map, and draws
// each run of consecutive quads that share a texture with one indexed draw
// of four corners per quad; a batch of the records the texture already holds
// skips the map. Overlapping quads keep their order, so every
// pixel is what drawing them one by one gives.
#include <d3d11.h>
#include <d3dcompiler.h>
#include <windows.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

#include "com_ref.h"
#include "game_device_state_win32.h"
#include "image_atlas_pages_win32.h"
#include "quad_renderer.h"
#include "quad_shader.h"
#include "shim_log.h"

namespace shim {

namespace {

// The frame's constants: viewport width and height, two unused.
struct FrameConstants {
    float vp[4];
};
static_assert(sizeof(FrameConstants) == 16, "one float4");

// Quads written and drawn at most at once; a larger batch is drawn in parts.
constexpr std::size_t kMaxBatchQuads = 16384;
// The record texture and the index buffer start with room for this many quads.
constexpr std::size_t kFirstBufferQuads = 256;
constexpr UINT kIndicesPerQuad = 6;
// The float4 texels of a record, and the records of a row of the record
// texture.
constexpr UINT kTexelsPerQuad = sizeof(QuadRecord) / 16;
constexpr std::size_t kRecordsPerRow = kQuadRecordRowTexels / kTexelsPerQuad;
static_assert(kQuadRecordRowTexels % kTexelsPerQuad == 0, "records do not span rows");
// Glyph atlas pages: RGBA, this many texels on a side, at most this many.
constexpr int kGlyphAtlasSide = 512;
constexpr int kGlyphAtlasPageLimit = 8;

struct GlyphAtlasPage {
    Com<ID3D11Texture2D> texture;
    Com<ID3D11ShaderResourceView> view;
};

// A run of consecutive quads of one texture: one device draw. The view is
// held until the run is drawn.
struct QuadRun {
    Com<ID3D11ShaderResourceView> view;
    std::size_t firstQuad;
    std::size_t quadCount;
};

class Direct3DQuadRenderer final : public QuadRenderer {
public:
    bool ready() const override { return ready_; }
    bool init(HostTexture* texture) override;
    bool onDeviceOf(HostTexture* texture) const override;
    void begin(std::int32_t w, std::int32_t h) override;
    void draw(void* view, float x, float y, float w, float h, const QuadTint& tint,
              bool alphaOnly) override {
        drawPart(view, x, y, w, h, QuadUv{}, tint, alphaOnly);
    }
    void drawPart(void* view, float x, float y, float w, float h, const QuadUv& uv,
                  const QuadTint& tint, bool alphaOnly) override {
        const QuadPlace place{x, y, w, h, uv};
        drawParts(view, &place, 1, tint, alphaOnly);
    }
    void drawParts(void* view, const QuadPlace* places, std::size_t count, const QuadTint& tint,
                   bool alphaOnly) override;
    void end() override;

    int glyphAtlasSide() const override { return kGlyphAtlasSide; }
    int glyphAtlasPageLimit() const override { return kGlyphAtlasPageLimit; }
    bool writeGlyphAtlas(int page, int x, int y, int w, int h, const std::uint8_t* rgba) override;
    void* glyphAtlasView(int page) const override;
    void restartGlyphAtlas() override { flush(); }

    std::uint64_t imageAtlasGeneration() const override {
        return ready_ ? imageAtlas_.generation() : 0;
    }
    bool placeImageInAtlas(HostTexture* texture, ImageAtlasPlace& place) override {
        return ready_ && imageAtlas_.place(device_.get(), context_.get(), texture, place);
    }
    void* imageAtlasView(int page) const override { return imageAtlas_.view(page); }
    void setImageAtlasEnabled(bool on) { imageAtlas_.setEnabled(on); }

    int lastBatchDeviceDraws() const { return lastBatchDraws_; }

private:
    // Compiles one entry point; logs and returns an empty holder on error.
    Com<ID3DBlob> compile(const char* entry, const char* target, const char* what);
    // Makes the pipeline's objects on device_; false when one is missing.
    bool build();
    // Lets go of every object of the pipeline, its device and context included.
    void releaseAll();
    // Room for `quads` quads in the record texture and the index buffer.
    bool reserveBuffers(std::size_t quads);
    // Binds the pipeline and draws the quads appended since the last flush.
    void flush();

    // The device the pipeline was made on (ready or failed), with a
    // reference: while it is held, no other device can have its address.
    Com<ID3D11Device> device_;
    Com<ID3D11DeviceContext> context_;
    Com<ID3D11VertexShader> vertexShader_;
    Com<ID3D11PixelShader> pixelShader_;
    Com<ID3D11Buffer> constants_;
    Com<ID3D11BlendState> blend_;
    Com<ID3D11SamplerState> sampler_;
    Com<ID3D11RasterizerState> rasterizer_;
    Com<ID3D11DepthStencilState> depthStencil_;
    Com<ID3D11ShaderResourceView> whiteView_;
    Com<ID3D11Texture2D> recordTexture_;
    Com<ID3D11ShaderResourceView> recordView_;
    Com<ID3D11Buffer> indexBuffer_;
    std::size_t bufferQuads_ = 0;
    std::vector<GlyphAtlasPage> atlasPages_;
    ImageAtlasPages imageAtlas_;
    bool ready_ = false;
    // Tells a failed attempt from none at all, so that init does not compile and build again on
    // every call for the same device.
    bool failed_ = false;

    GameDeviceState game_;
    float offsetX_ = 0, offsetY_ = 0, viewportWidth_ = 0, viewportHeight_ = 0;
    // The viewport size the constant buffer holds (0 x 0: not written yet).
    float constantWidth_ = 0, constantHeight_ = 0;
    // The batch's quads: the first quadCount_ of quads_, whose size only
    // grows, so that appending writes records without clearing them first.
    std::vector<QuadRecord> quads_;
    std::size_t quadCount_ = 0;
    // The records the record texture holds from its start, as last
    // written: the first uploadedCount_ of uploaded_ (0: none known). A
    // batch of the same records, as a menu that did not change draws frame
    // after frame, is drawn from the texture without mapping it.
    std::vector<QuadRecord> uploaded_;
    std::size_t uploadedCount_ = 0;
    std::vector<QuadRun> runs_;
    int batchDraws_ = 0;
    int lastBatchDraws_ = 0;
};

// The device a texture of the game's was made on, with a reference; empty
// when it has none.
Com<ID3D11Device> deviceOf(HostTexture* texture) {
    Com<ID3D11Device> device;
    if (texture != nullptr && texture->resource != nullptr)
        static_cast<ID3D11DeviceChild*>(texture->resource)->GetDevice(device.put());
    return device;
}

Com<ID3DBlob> Direct3DQuadRenderer::compile(const char* entry, const char* target,
                                            const char* what) {
    Com<ID3DBlob> code;
    Com<ID3DBlob> errors;
    const HRESULT hr = D3DCompile(kQuadShaderHlsl, sizeof kQuadShaderHlsl - 1, nullptr, nullptr,
                                  nullptr, entry, target, 0, 0, code.put(), errors.put());
    if (FAILED(hr) || !code) {
        const char* message = "?";
        if (errors && errors->GetBufferPointer() != nullptr)
            message = static_cast<const char*>(errors->GetBufferPointer());
        shimLog("raw: %s compile failed: %s", what, message);
        return Com<ID3DBlob>();
    }
    return code;
}

bool Direct3DQuadRenderer::onDeviceOf(HostTexture* texture) const {
    const Com<ID3D11Device> device = deviceOf(texture);
    return device && device.get() == device_.get();
}

bool Direct3DQuadRenderer::init(HostTexture* texture) {
    Com<ID3D11Device> device = deviceOf(texture);
    if (!device) {
        // A texture without a device tells nothing: a pipeline that is ready
        // stays so, any other one has failed on it.
        if (!ready_) failed_ = true;
        return ready_;
    }
    if (device.get() == device_.get()) {
        // The same device: ready or failed, that stays as it is.
        if (ready_ || failed_) return ready_;
    } else {
        // Another device: nothing made on the earlier one is used again.
        releaseAll();
        device_ = std::move(device);
    }
    device_->GetImmediateContext(context_.put());
    ready_ = build();
    failed_ = !ready_;
    return ready_;
}

void Direct3DQuadRenderer::releaseAll() {
    game_.reset();
    atlasPages_.clear();
    imageAtlas_.reset();
    quads_.clear();
    quadCount_ = 0;
    uploaded_.clear();
    uploadedCount_ = 0;
    runs_.clear();
    indexBuffer_.reset();
    recordView_.reset();
    recordTexture_.reset();
    bufferQuads_ = 0;
    constantWidth_ = constantHeight_ = 0;
    whiteView_.reset();
    depthStencil_.reset();
    rasterizer_.reset();
    sampler_.reset();
    blend_.reset();
    constants_.reset();
    pixelShader_.reset();
    vertexShader_.reset();
    context_.reset();
    device_.reset();
    ready_ = false;
    failed_ = false;
}

bool Direct3DQuadRenderer::build() {
    if (!context_) return false;

    const Com<ID3DBlob> vs = compile("vs_main", "vs_4_0", "VS");
    if (!vs) return false;
    const Com<ID3DBlob> ps = compile("ps_main", "ps_4_0", "PS");
    if (!ps) return false;
    HRESULT hr = device_->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                                             vertexShader_.put());
    if (SUCCEEDED(hr)) {
        hr = device_->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr,
                                        pixelShader_.put());
    }
    if (FAILED(hr) || !vertexShader_ || !pixelShader_) return false;

    // Each creation is checked; an object that failed stays empty and the
    // pipeline is not ready. The vertex shader has no inputs but the vertex
    // id: no input layout.
    D3D11_BUFFER_DESC cb{};
    cb.ByteWidth = sizeof(FrameConstants);
    cb.Usage = D3D11_USAGE_DYNAMIC;
    cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    cb.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (FAILED(device_->CreateBuffer(&cb, nullptr, constants_.put()))) constants_.reset();

    D3D11_BLEND_DESC bd{};
    bd.RenderTarget[0].BlendEnable = TRUE;
    bd.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
    bd.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    bd.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    bd.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    bd.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    bd.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    bd.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    if (FAILED(device_->CreateBlendState(&bd, blend_.put()))) blend_.reset();

    D3D11_SAMPLER_DESC sd{};
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sd.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.MaxLOD = FLT_MAX;
    if (FAILED(device_->CreateSamplerState(&sd, sampler_.put()))) sampler_.reset();

    D3D11_RASTERIZER_DESC rd{};
    rd.FillMode = D3D11_FILL_SOLID;
    rd.CullMode = D3D11_CULL_NONE;
    rd.DepthClipEnable = TRUE;
    if (FAILED(device_->CreateRasterizerState(&rd, rasterizer_.put()))) rasterizer_.reset();

    D3D11_DEPTH_STENCIL_DESC dd{};
    dd.DepthEnable = FALSE;
    dd.DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ZERO;
    dd.StencilEnable = FALSE;
    if (FAILED(device_->CreateDepthStencilState(&dd, depthStencil_.put()))) depthStencil_.reset();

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
    Com<ID3D11Texture2D> white;
    if (SUCCEEDED(device_->CreateTexture2D(&td, &init, white.put())) && white) {
        if (FAILED(device_->CreateShaderResourceView(white.get(), nullptr, whiteView_.put())))
            whiteView_.reset();
    }

    // The rasterizer and depth-stencil states are needed: the batch binds
    // them, and a null one would leave the game's culling or depth test on.
    const bool complete = whiteView_ && sampler_ && vertexShader_ && pixelShader_ && constants_ &&
                          blend_ && rasterizer_ && depthStencil_ &&
                          reserveBuffers(kFirstBufferQuads);
    shimLog("raw: pipeline init %s (dev=%p)", complete ? "OK" : "FAILED",
            static_cast<void*>(device_.get()));
    return complete;
}

bool Direct3DQuadRenderer::reserveBuffers(std::size_t quads) {
    if (quads <= bufferQuads_) return true;
    std::size_t room = bufferQuads_ == 0 ? kFirstBufferQuads : bufferQuads_;
    while (room < quads) room *= 2;

    D3D11_TEXTURE2D_DESC rd{};
    rd.Width = kQuadRecordRowTexels;
    rd.Height = static_cast<UINT>((room + kRecordsPerRow - 1) / kRecordsPerRow);
    rd.MipLevels = 1;
    rd.ArraySize = 1;
    rd.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    rd.SampleDesc.Count = 1;
    rd.Usage = D3D11_USAGE_DYNAMIC;
    rd.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    rd.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    Com<ID3D11Texture2D> records;
    if (FAILED(device_->CreateTexture2D(&rd, nullptr, records.put())) || !records) return false;
    Com<ID3D11ShaderResourceView> view;
    if (FAILED(device_->CreateShaderResourceView(records.get(), nullptr, view.put())) || !view)
        return false;

    // The indices never change: two triangles per quad, in the order the
    // triangle strip of four corners makes them.
    std::vector<std::uint32_t> indices(room * kIndicesPerQuad);
    for (std::size_t q = 0; q < room; ++q) {
        const std::uint32_t base = static_cast<std::uint32_t>(q * 4);
        std::uint32_t* out = &indices[q * kIndicesPerQuad];
        out[0] = base;
        out[1] = base + 1;
        out[2] = base + 2;
        out[3] = base + 2;
        out[4] = base + 1;
        out[5] = base + 3;
    }
    D3D11_BUFFER_DESC ib{};
    ib.ByteWidth = static_cast<UINT>(indices.size() * sizeof(std::uint32_t));
    ib.Usage = D3D11_USAGE_IMMUTABLE;
    ib.BindFlags = D3D11_BIND_INDEX_BUFFER;
    D3D11_SUBRESOURCE_DATA data{indices.data(), 0, 0};
    Com<ID3D11Buffer> indexBuffer;
    if (FAILED(device_->CreateBuffer(&ib, &data, indexBuffer.put())) || !indexBuffer) return false;

    recordTexture_ = std::move(records);
    recordView_ = std::move(view);
    indexBuffer_ = std::move(indexBuffer);
    bufferQuads_ = room;
    uploadedCount_ = 0;
    return true;
}

void Direct3DQuadRenderer::begin(std::int32_t w, std::int32_t h) {
    game_.capture(context_.get());
    quadCount_ = 0;
    runs_.clear();
    batchDraws_ = 0;

    float targetWidth = static_cast<float>(w);
    float targetHeight = static_cast<float>(h);
    if (ID3D11RenderTargetView* target = game_.firstTarget()) {
        Com<ID3D11Resource> resource;
        target->GetResource(resource.put());
        if (resource) {
            D3D11_RESOURCE_DIMENSION dimension = D3D11_RESOURCE_DIMENSION_UNKNOWN;
            resource->GetType(&dimension);
            if (dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D) {
                D3D11_TEXTURE2D_DESC desc{};
                static_cast<ID3D11Texture2D*>(resource.get())->GetDesc(&desc);
                targetWidth = static_cast<float>(desc.Width);
                targetHeight = static_cast<float>(desc.Height);
            }
        }
    }
    // The display area is centred in the target.
    offsetX_ = (targetWidth - static_cast<float>(w)) * 0.5f;
    offsetY_ = (targetHeight - static_cast<float>(h)) * 0.5f;
    viewportWidth_ = targetWidth;
    viewportHeight_ = targetHeight;
}

bool Direct3DQuadRenderer::writeGlyphAtlas(int page, int x, int y, int w, int h,
                                           const std::uint8_t* rgba) {
    if (!ready_ || page < 0 || page >= kGlyphAtlasPageLimit || x < 0 || y < 0 || w <= 0 || h <= 0 ||
        x + w > kGlyphAtlasSide || y + h > kGlyphAtlasSide)
        return false;
    if (atlasPages_.size() <= static_cast<std::size_t>(page))
        atlasPages_.resize(static_cast<std::size_t>(page) + 1);
    GlyphAtlasPage& p = atlasPages_[static_cast<std::size_t>(page)];
    if (!p.view) {
        const std::vector<std::uint8_t> clear(
            static_cast<std::size_t>(kGlyphAtlasSide) * kGlyphAtlasSide * 4, 0);
        if (!createAtlasPage(device_.get(), kGlyphAtlasSide, DXGI_FORMAT_R8G8B8A8_UNORM,
                             clear.data(), p.texture, p.view)) {
            p = GlyphAtlasPage();
            return false;
        }
    }
    // Cells are written once and never again while quads may show them, so
    // quads already appended keep their pixels.
    const D3D11_BOX box{static_cast<UINT>(x),     static_cast<UINT>(y),     0,
                        static_cast<UINT>(x + w), static_cast<UINT>(y + h), 1};
    context_->UpdateSubresource(p.texture.get(), 0, &box, rgba, static_cast<UINT>(w) * 4, 0);
    return true;
}

void* Direct3DQuadRenderer::glyphAtlasView(int page) const {
    if (page < 0 || static_cast<std::size_t>(page) >= atlasPages_.size()) return nullptr;
    return atlasPages_[static_cast<std::size_t>(page)].view.get();
}

void Direct3DQuadRenderer::drawParts(void* view, const QuadPlace* places, std::size_t count,
                                     const QuadTint& tint, bool alphaOnly) {
    ID3D11ShaderResourceView* srv =
        view != nullptr ? static_cast<ID3D11ShaderResourceView*>(view) : whiteView_.get();
    // Solid quads after images of an image atlas page are drawn from the
    // page's white cell: they join their run.
    QuadUv white;
    const bool fromAtlasWhite =
        view == nullptr && !runs_.empty() && imageAtlas_.whiteOf(runs_.back().view.get(), white);
    if (fromAtlasWhite) srv = runs_.back().view.get();
    const float mode = alphaOnly ? 1.0f : 0.0f;
    while (count > 0) {
        const std::size_t first = quadCount_;
        const std::size_t take = std::min(count, kMaxBatchQuads - first);
        if (!runs_.empty() && runs_.back().view.get() == srv) {
            runs_.back().quadCount += take;
        } else {
            runs_.push_back(QuadRun{Com<ID3D11ShaderResourceView>::shared(srv), first, take});
        }
        quadCount_ = first + take;
        if (quads_.size() < quadCount_) quads_.resize(quadCount_);
        QuadRecord* out = quads_.data() + first;
        for (std::size_t i = 0; i < take; ++i, ++out) {
            // The corners as the per-quad strip placed them: x + offset,
            // then + w.
            const QuadPlace& q = places[i];
            const QuadUv& uv = fromAtlasWhite ? white : q.uv;
            const float left = q.x + offsetX_;
            const float top = q.y + offsetY_;
            *out = {left, top, left + q.w, top + q.h, uv, tint, mode, {}};
        }
        places += take;
        count -= take;
        if (first + take >= kMaxBatchQuads) flush();
    }
}

void Direct3DQuadRenderer::flush() {
    const std::size_t quads = quadCount_;
    if (quads == 0) return;
    ID3D11DeviceContext* ctx = context_.get();
    bool drawable = reserveBuffers(quads);
    const bool uploaded =
        drawable && quads == uploadedCount_ &&
        std::memcmp(quads_.data(), uploaded_.data(), quads * sizeof(QuadRecord)) == 0;
    if (drawable && !uploaded) {
        uploadedCount_ = 0;
        D3D11_MAPPED_SUBRESOURCE mapped{};
        drawable =
            SUCCEEDED(ctx->Map(recordTexture_.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)) &&
            mapped.pData != nullptr;
        if (drawable) {
            // Row by row: a row of the mapped texture may be longer than
            // its records.
            auto* row = static_cast<std::uint8_t*>(mapped.pData);
            for (std::size_t done = 0; done < quads; done += kRecordsPerRow) {
                const std::size_t n = std::min(kRecordsPerRow, quads - done);
                std::memcpy(row, quads_.data() + done, n * sizeof(QuadRecord));
                row += mapped.RowPitch;
            }
            ctx->Unmap(recordTexture_.get(), 0);
            // What was written is kept to compare the next batch with; the
            // batch list takes the older records' room.
            std::swap(quads_, uploaded_);
            uploadedCount_ = quads;
        }
    }
    if (drawable && (constantWidth_ != viewportWidth_ || constantHeight_ != viewportHeight_)) {
        D3D11_MAPPED_SUBRESOURCE c{};
        drawable =
            SUCCEEDED(ctx->Map(constants_.get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &c)) && c.pData;
        if (drawable) {
            const FrameConstants frame = {{viewportWidth_, viewportHeight_, 0.0f, 0.0f}};
            std::memcpy(c.pData, &frame, sizeof frame);
            ctx->Unmap(constants_.get(), 0);
            constantWidth_ = viewportWidth_;
            constantHeight_ = viewportHeight_;
        }
    }
    if (drawable) {
        // The game's first target without its depth view, one full viewport,
        // and the library's shaders and states; no other stage runs.
        ID3D11RenderTargetView* target = game_.firstTarget();
        ctx->OMSetRenderTargets(1, &target, nullptr);
        const D3D11_VIEWPORT vp{0.0f, 0.0f, viewportWidth_, viewportHeight_, 0.0f, 1.0f};
        ctx->RSSetViewports(1, &vp);
        ctx->IASetInputLayout(nullptr);
        ctx->IASetIndexBuffer(indexBuffer_.get(), DXGI_FORMAT_R32_UINT, 0);
        ctx->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        ctx->VSSetShader(vertexShader_.get(), nullptr, 0);
        ctx->HSSetShader(nullptr, nullptr, 0);
        ctx->DSSetShader(nullptr, nullptr, 0);
        ctx->GSSetShader(nullptr, nullptr, 0);
        ctx->PSSetShader(pixelShader_.get(), nullptr, 0);
        ctx->VSSetConstantBuffers(0, 1, constants_.address());
        ctx->VSSetShaderResources(0, 1, recordView_.address());
        ctx->PSSetSamplers(0, 1, sampler_.address());
        ctx->RSSetState(rasterizer_.get());
        ctx->OMSetDepthStencilState(depthStencil_.get(), 0);
        const float blendFactor[4] = {0, 0, 0, 0};
        ctx->OMSetBlendState(blend_.get(), blendFactor, 0xffffffffu);
        for (const QuadRun& run : runs_) {
            ctx->PSSetShaderResources(0, 1, run.view.address());
            ctx->DrawIndexed(static_cast<UINT>(run.quadCount * kIndicesPerQuad),
                             static_cast<UINT>(run.firstQuad * kIndicesPerQuad), 0);
            ++batchDraws_;
        }
    }
    quadCount_ = 0;
    runs_.clear();
}

void Direct3DQuadRenderer::end() {
    flush();
    lastBatchDraws_ = batchDraws_;
    // Everything the batch bound goes back to what the game had.
    game_.restore(context_.get());
}

}  // namespace

QuadRenderer& platformQuadRenderer() {
    // Made on the first call and left allocated, so no Direct3D object is released while the
    // process shuts down. Creating it touches no device; that waits for init.
    static Direct3DQuadRenderer* pipeline = new Direct3DQuadRenderer();  // never destroyed
    return *pipeline;
}

int lastQuadBatchDeviceDraws() {
    return static_cast<Direct3DQuadRenderer&>(platformQuadRenderer()).lastBatchDeviceDraws();
}

void setImageAtlasEnabledForTesting(bool on) {
    static_cast<Direct3DQuadRenderer&>(platformQuadRenderer()).setImageAtlasEnabled(on);
}

}  // namespace shim
