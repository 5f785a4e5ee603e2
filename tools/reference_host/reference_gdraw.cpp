/*
 * Makes a Direct3D 11 device and an offscreen target, and fills a function table whose texture and
 * mesh slots do real D3D11 work. The slots are static functions, so they find their object through
 * one process-wide pointer that the newest table sets. A texture passes from textureOpen, which
 * lends CPU memory, to textureClose, which turns the filled memory into a GPU texture whose handle
 * drawMesh later reads out of its state block. Mesh drawing builds its pipeline on first use and
 * takes the pixel size from the bound viewport, so RenderTarget::bind or its equivalent must come
 * first.
 */
#include "reference_gdraw.h"

#include <d3dcompiler.h>

#include <cfloat>
#include <cstring>

namespace refhost {

bool Device::create() {
    // Highest level first, as D3D11 takes the first one the driver supports. The lowest, 10_0, is
    // still enough for the vs_4_0 and ps_4_0 shaders compiled below.
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    for (D3D_DRIVER_TYPE type : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}) {
        if (SUCCEEDED(D3D11CreateDevice(nullptr, type, nullptr, 0, levels, 3, D3D11_SDK_VERSION,
                                        &device, nullptr, &context)))
            return true;
    }
    return false;
}

// Also runs after a failed create, since release skips null pointers.
Device::~Device() {
    release(context);
    release(device);
}

bool RenderTarget::create(ID3D11Device* device, int w, int h) {
    D3D11_TEXTURE2D_DESC td{};
    td.Width = static_cast<UINT>(w);
    td.Height = static_cast<UINT>(h);
    td.MipLevels = 1;
    td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    td.SampleDesc.Count = 1;
    td.Usage = D3D11_USAGE_DEFAULT;
    // The shader-resource flag lets a later pass sample the target as a texture.
    td.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    if (FAILED(device->CreateTexture2D(&td, nullptr, &texture))) return false;
    // On failure here the texture stays in its member and the destructor releases it. Width and
    // height are set only once both objects exist.
    if (FAILED(device->CreateRenderTargetView(texture, nullptr, &view))) return false;
    width = w;
    height = h;
    return true;
}

void RenderTarget::bind(ID3D11DeviceContext* context) const {
    // No depth view is bound, so meshes cover each other purely in draw order.
    context->OMSetRenderTargets(1, &view, nullptr);
    D3D11_VIEWPORT vp{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    context->RSSetViewports(1, &vp);
}

void RenderTarget::clear(ID3D11DeviceContext* context, float r, float g, float b, float a) const {
    const float colour[4] = {r, g, b, a};
    context->ClearRenderTargetView(view, colour);
}

// Copies the target into a CPU-readable staging texture, then packs its rows. Any failure gives an
// empty vector, so callers should check the size before indexing.
std::vector<std::uint8_t> RenderTarget::readBack(ID3D11Device* device,
                                                 ID3D11DeviceContext* context) const {
    std::vector<std::uint8_t> out;
    D3D11_TEXTURE2D_DESC td{};
    // Starting from the target's own description keeps size and format equal, which CopyResource
    // requires. Staging textures allow no bind flags, hence the reset below.
    texture->GetDesc(&td);
    td.Usage = D3D11_USAGE_STAGING;
    td.BindFlags = 0;
    td.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D* staging = nullptr;
    if (FAILED(device->CreateTexture2D(&td, nullptr, &staging))) return out;
    context->CopyResource(staging, texture);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    // Map without the do-not-wait flag blocks until the GPU has finished the copy.
    if (SUCCEEDED(context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
        out.resize(static_cast<std::size_t>(width) * height * 4);
        // The driver may pad rows, so they are copied one by one. With width 100 a row holds 400
        // bytes; if RowPitch were 512, row 2 would be read at 1024 and written at 800.
        for (int y = 0; y < height; ++y)
            std::memcpy(out.data() + static_cast<std::size_t>(y) * width * 4,
                        static_cast<const std::uint8_t*>(mapped.pData) +
                            static_cast<std::size_t>(y) * mapped.RowPitch,
                        static_cast<std::size_t>(width) * 4);
        context->Unmap(staging, 0);
    }
    staging->Release();
    return out;
}

RenderTarget::~RenderTarget() {
    release(view);
    release(texture);
}

namespace {

// Returns a reference so that callers can both read and replace the pointer. Null means no table
// is current, and the slot functions then do nothing or report failure.
ReferenceGDraw*& currentTable() {
    static ReferenceGDraw* table = nullptr;
    return table;
}

// Positions in render-target pixels (y down), premultiplied colour.
const char kMeshHlsl[] = R"HLSL(
cbuffer MeshCB : register(b0) { float4 colour; float4 target; };
Texture2D tex0 : register(t0);
SamplerState smp0 : register(s0);
struct VSIn { float2 pos : POSITION; float2 uv : TEXCOORD0; };
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
VSOut vs_main(VSIn i)
{
    VSOut o;
    o.pos = float4(i.pos.x / target.x * 2.0 - 1.0, 1.0 - i.pos.y / target.y * 2.0, 0.0, 1.0);
    o.uv = i.uv;
    return o;
}
float4 ps_main(VSOut i) : SV_Target { return tex0.Sample(smp0, i.uv) * colour; }
)HLSL";

// Returns the bytecode, which the caller must release, or null when compilation fails; the error
// text is dropped. The length leaves out the literal's terminating zero.
ID3DBlob* compileMesh(const char* entry, const char* target) {
    ID3DBlob* code = nullptr;
    ID3DBlob* errors = nullptr;
    D3DCompile(kMeshHlsl, sizeof kMeshHlsl - 1, nullptr, nullptr, nullptr, entry, target, 0, 0,
               &code, &errors);
    release(errors);
    return code;
}

}  // namespace

// The device and context are borrowed without adding a reference, so they must outlive the table.
// Slots not assigned here stay null.
ReferenceGDraw::ReferenceGDraw(ID3D11Device* device, ID3D11DeviceContext* context)
    : device_(device), context_(context) {
    slots_[YOXI_GDRAW_SLOT_DRAW_MESH] = reinterpret_cast<void*>(&drawMesh);
    slots_[YOXI_GDRAW_SLOT_TEXTURE_OPEN] = reinterpret_cast<void*>(&textureOpen);
    slots_[YOXI_GDRAW_SLOT_TEXTURE_UPLOAD] = reinterpret_cast<void*>(&textureUpload);
    slots_[YOXI_GDRAW_SLOT_TEXTURE_CLOSE] = reinterpret_cast<void*>(&textureClose);
    currentTable() = this;
}

ReferenceGDraw::~ReferenceGDraw() {
    // Only the current table clears the pointer, so destroying an older table leaves a newer one
    // in service.
    if (currentTable() == this) currentTable() = nullptr;
    // The library never releases the textures it was handed, but their
    // records die with this table: release them too, so that the device is
    // left with nothing of this table's when the program releases it.
    releaseTextures();
    release(meshVs_);
    release(meshPs_);
    release(meshLayout_);
    release(meshConstants_);
    release(meshVertices_);
    release(meshIndices_);
    release(meshBlend_);
    release(meshSampler_);
    release(meshRaster_);
    release(meshRasterScissor_);
    release(meshWhite_);
}

void ReferenceGDraw::makeCurrent() { currentTable() = this; }

void ReferenceGDraw::releaseTextures() {
    // The records stay in the deque with null pointers, so a handle still held can be read until
    // the table dies, and drawMeshImpl falls back to white for it. A second call finds only nulls.
    for (HostTexture& texture : textures_) {
        auto* resource = static_cast<ID3D11Texture2D*>(texture.resource);
        auto* view = static_cast<ID3D11ShaderResourceView*>(texture.shaderResourceView);
        release(view);
        release(resource);
        texture.resource = nullptr;
        texture.shaderResourceView = nullptr;
    }
}

// Lends the caller a zeroed RGBA buffer to fill and returns 1, or returns 0 on failure. The slot
// is written only on the refusal path below, where it becomes null; the finished handle comes from
// textureClose.
std::int32_t ReferenceGDraw::textureOpen(HostTexture** slot, std::int32_t w, std::int32_t h,
                                         std::int32_t, std::int32_t, TextureFillInfo* info,
                                         TextureFillExtra*) {
    ReferenceGDraw* self = currentTable();
    if (self == nullptr || info == nullptr) return 0;
    // The upper bound also keeps the row pitch small: 16384 pixels give 65536 bytes.
    if (self->failOpen || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        if (slot != nullptr) *slot = nullptr;
        return 0;
    }
    // Growing a deque at its end leaves existing elements where they are, so the address stored
    // below holds while more textures are opened. A vector would move them.
    self->pending_.emplace_back();
    Pending& p = self->pending_.back();
    p.width = w;
    p.height = h;
    // Rows are packed without padding: 64 x 32 takes 8192 bytes. The cast comes first so that the
    // product is computed as size_t.
    p.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    info->pixels = p.pixels.data();
    Pending* address = &p;
    // The pointer itself travels in gameData8 and is how textureClose finds this record. The
    // caller must bring those bytes back unchanged.
    std::memcpy(info->gameData8, &address, sizeof address);
    return 1;
}

void ReferenceGDraw::textureUpload(TextureFillInfo*) {
    // The pixels are taken in texture_close, when the texture is made
    // immutable with them.
}

// Turns the pixels of the matching textureOpen into an immutable texture and returns its handle,
// or null on failure. The pixel memory is given up either way, including when failClose skips the
// creation.
HostTexture* ReferenceGDraw::textureClose(TextureFillInfo* info, TextureFillExtra*) {
    ReferenceGDraw* self = currentTable();
    if (self == nullptr || info == nullptr) return nullptr;
    Pending* p = nullptr;
    std::memcpy(&p, info->gameData8, sizeof p);
    if (p == nullptr) return nullptr;
    HostTexture* result = nullptr;
    if (!self->failClose) {
        D3D11_TEXTURE2D_DESC td{};
        td.Width = static_cast<UINT>(p->width);
        td.Height = static_cast<UINT>(p->height);
        td.MipLevels = 1;
        td.ArraySize = 1;
        td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        td.SampleDesc.Count = 1;
        td.Usage = D3D11_USAGE_IMMUTABLE;
        td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        // An immutable texture must get its contents at creation. The pitch matches the packed
        // rows made in textureOpen.
        D3D11_SUBRESOURCE_DATA init{p->pixels.data(), static_cast<UINT>(p->width * 4), 0};
        ID3D11Texture2D* texture = nullptr;
        ID3D11ShaderResourceView* view = nullptr;
        if (SUCCEEDED(self->device_->CreateTexture2D(&td, &init, &texture)) &&
            SUCCEEDED(self->device_->CreateShaderResourceView(texture, nullptr, &view))) {
            // The handle is the address of this deque element, so elements must not be erased or
            // moved while the library may hold it.
            self->textures_.push_back(HostTexture{texture, view});
            result = &self->textures_.back();
            ++self->texturesMade;
        } else {
            // The texture may exist when only its view failed; release copes with both cases.
            release(texture);
        }
    }
    // Clearing alone would keep the capacity, so shrink_to_fit asks for the memory back. The
    // emptied record stays in the deque.
    p->pixels.clear();
    p->pixels.shrink_to_fit();
    return result;
}

void ReferenceGDraw::drawMesh(void* state, void* buffers, void*, void*) {
    ReferenceGDraw* self = currentTable();
    if (self == nullptr || state == nullptr || buffers == nullptr) return;
    self->drawMeshImpl(static_cast<const std::uint8_t*>(state),
                       static_cast<const std::uint8_t*>(buffers));
}

// Builds the shaders and fixed state once and reuses them for later meshes. Returns false when
// something could not be made, and drawMeshImpl then draws nothing.
bool ReferenceGDraw::initMeshPipeline() {
    if (meshReady_) return true;
    ID3DBlob* vs = compileMesh("vs_main", "vs_4_0");
    ID3DBlob* ps = compileMesh("ps_main", "ps_4_0");
    if (vs == nullptr || ps == nullptr) {
        release(vs);
        release(ps);
        return false;
    }
    device_->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr, &meshVs_);
    device_->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &meshPs_);
    // A vertex is 16 bytes, position at 0 and texture coordinates at 8. The stride and size
    // calculation in drawMeshImpl must change along with this.
    const D3D11_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    // The layout is checked against the vertex shader's bytecode, so that blob must not be
    // released before this call.
    device_->CreateInputLayout(layout, 2, vs->GetBufferPointer(), vs->GetBufferSize(),
                               &meshLayout_);
    release(vs);
    release(ps);
    D3D11_BUFFER_DESC cb{};
    // Two float4 values, colour and target, matching the eight floats drawMeshImpl uploads.
    // Constant buffer sizes must be multiples of 16.
    cb.ByteWidth = 32;
    cb.Usage = D3D11_USAGE_DYNAMIC;
    cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    cb.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    device_->CreateBuffer(&cb, nullptr, &meshConstants_);
    D3D11_BLEND_DESC bd{};
    bd.RenderTarget[0].BlendEnable = TRUE;
    // Source colour is already multiplied by alpha, so it is added unscaled. A premultiplied 0.5
    // at alpha 0.5 over 1.0 gives 0.5 + 1.0 x 0.5 = 1.0.
    bd.RenderTarget[0].SrcBlend = D3D11_BLEND_ONE;
    bd.RenderTarget[0].DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    bd.RenderTarget[0].BlendOp = D3D11_BLEND_OP_ADD;
    bd.RenderTarget[0].SrcBlendAlpha = D3D11_BLEND_ONE;
    bd.RenderTarget[0].DestBlendAlpha = D3D11_BLEND_INV_SRC_ALPHA;
    bd.RenderTarget[0].BlendOpAlpha = D3D11_BLEND_OP_ADD;
    bd.RenderTarget[0].RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    device_->CreateBlendState(&bd, &meshBlend_);
    D3D11_SAMPLER_DESC sd{};
    sd.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    sd.AddressU = sd.AddressV = sd.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sd.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sd.MaxLOD = FLT_MAX;
    device_->CreateSamplerState(&sd, &meshSampler_);
    D3D11_RASTERIZER_DESC rd{};
    rd.FillMode = D3D11_FILL_SOLID;
    // Triangles show whichever way they wind, so the caller's vertex order does not matter.
    rd.CullMode = D3D11_CULL_NONE;
    rd.DepthClipEnable = TRUE;
    device_->CreateRasterizerState(&rd, &meshRaster_);
    // Same description with only the scissor test added, for meshes that carry a clip region.
    rd.ScissorEnable = TRUE;
    device_->CreateRasterizerState(&rd, &meshRasterScissor_);
    D3D11_TEXTURE2D_DESC td{};
    td.Width = td.Height = td.MipLevels = td.ArraySize = 1;
    td.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    td.SampleDesc.Count = 1;
    td.Usage = D3D11_USAGE_IMMUTABLE;
    td.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // A white texel multiplies to the plain mesh colour, so untextured meshes can use the same
    // pixel shader.
    static const std::uint8_t white[4] = {255, 255, 255, 255};
    D3D11_SUBRESOURCE_DATA init{white, 4, 0};
    ID3D11Texture2D* whiteTexture = nullptr;
    if (SUCCEEDED(device_->CreateTexture2D(&td, &init, &whiteTexture))) {
        device_->CreateShaderResourceView(whiteTexture, nullptr, &meshWhite_);
        // The view keeps its own reference to the texture, so this one can go.
        whiteTexture->Release();
    }
    // The creation results above are not tested one by one; a failed call shows up here as a null
    // member.
    meshReady_ = meshVs_ && meshPs_ && meshLayout_ && meshConstants_ && meshBlend_ &&
                 meshSampler_ && meshRaster_ && meshRasterScissor_ && meshWhite_;
    return meshReady_;
}

namespace {
// Ensures room for the needed bytes by doubling: from a capacity of 1024, a need of 5000 gives
// 8192. Old contents are lost, so the caller must upload again after it.
bool growBuffer(ID3D11Device* device, ID3D11Buffer*& buffer, UINT& capacity, UINT needed,
                UINT bind) {
    if (buffer != nullptr && capacity >= needed) return true;
    release(buffer);
    UINT size = capacity > 0 ? capacity : 1024;
    while (size < needed) size *= 2;
    D3D11_BUFFER_DESC bd{};
    bd.ByteWidth = size;
    bd.Usage = D3D11_USAGE_DYNAMIC;
    bd.BindFlags = bind;
    bd.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (FAILED(device->CreateBuffer(&bd, nullptr, &buffer))) {
        // The old buffer is already gone, so the recorded capacity must drop to zero with it.
        capacity = 0;
        return false;
    }
    capacity = size;
    return true;
}

// Discarding gives fresh memory while the GPU may still read the previous mesh from the old one.
// Whatever lies beyond the n bytes is undefined, so a draw must not read past them. The buffer
// must be dynamic and hold at least n bytes.
bool upload(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data, std::size_t n) {
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (FAILED(context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) return false;
    std::memcpy(mapped.pData, data, n);
    context->Unmap(buffer, 0);
    return true;
}
}  // namespace

// Reads both blocks by byte offset, uploads the mesh and draws it with the bound target and
// viewport. Any missing input or failed step leaves without drawing.
void ReferenceGDraw::drawMeshImpl(const std::uint8_t* state, const std::uint8_t* buffers) {
    const void* vertices = nullptr;
    const void* indices = nullptr;
    std::int32_t vertexCount = 0, indexCount = 0, flags = 0;
    // Copying eight bytes into a pointer assumes a 64-bit build; memcpy avoids any demand on
    // alignment.
    std::memcpy(&vertices, buffers + 0, 8);
    std::memcpy(&indices, buffers + 8, 8);
    std::memcpy(&vertexCount, buffers + 16, 4);
    std::memcpy(&indexCount, buffers + 20, 4);
    std::memcpy(&flags, state + 4, 4);
    if (vertices == nullptr || indices == nullptr || vertexCount <= 0 || indexCount <= 0) return;
    if (!initMeshPipeline()) return;
    // Indices are 16-bit: a quad of 4 vertices and 6 indices needs 64 and 12 bytes.
    const UINT vbytes = static_cast<UINT>(vertexCount) * 16u;
    const UINT ibytes = static_cast<UINT>(indexCount) * 2u;
    if (!growBuffer(device_, meshVertices_, vertexCapacity_, vbytes, D3D11_BIND_VERTEX_BUFFER) ||
        !growBuffer(device_, meshIndices_, indexCapacity_, ibytes, D3D11_BIND_INDEX_BUFFER))
        return;
    if (!upload(context_, meshVertices_, vertices, vbytes) ||
        !upload(context_, meshIndices_, indices, ibytes))
        return;

    D3D11_VIEWPORT vp{};
    // Goes in as the room in vp and comes back as the number of viewports bound, possibly zero.
    UINT count = 1;
    context_->RSGetViewports(&count, &vp);
    float constants[8];
    std::memcpy(constants, state + 72, 16);
    // The vertex shader divides by this size, so 1 stands in when there is no usable viewport.
    // With a width of 1280, x = 320 becomes 320 / 1280 x 2 - 1 = -0.5.
    constants[4] = count > 0 && vp.Width > 0 ? vp.Width : 1.0f;
    constants[5] = count > 0 && vp.Height > 0 ? vp.Height : 1.0f;
    constants[6] = constants[7] = 0;
    if (!upload(context_, meshConstants_, constants, sizeof constants)) return;

    ID3D11ShaderResourceView* view = meshWhite_;
    HostTexture* texture = nullptr;
    std::memcpy(&texture, state + 32, 8);
    // The texture is used only if the state's byte is set and the handle still has a view;
    // otherwise white stays bound.
    if (state[9] != 0 && texture != nullptr && texture->shaderResourceView != nullptr)
        view = static_cast<ID3D11ShaderResourceView*>(texture->shaderResourceView);

    const UINT stride = 16, offset = 0;
    // The state set from here on is not restored after the draw, so callers that draw with their
    // own must set it again.
    context_->IASetInputLayout(meshLayout_);
    context_->IASetVertexBuffers(0, 1, &meshVertices_, &stride, &offset);
    context_->IASetIndexBuffer(meshIndices_, DXGI_FORMAT_R16_UINT, 0);
    context_->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context_->VSSetShader(meshVs_, nullptr, 0);
    context_->PSSetShader(meshPs_, nullptr, 0);
    context_->VSSetConstantBuffers(0, 1, &meshConstants_);
    context_->PSSetConstantBuffers(0, 1, &meshConstants_);
    context_->PSSetShaderResources(0, 1, &view);
    context_->PSSetSamplers(0, 1, &meshSampler_);
    const float factor[4] = {0, 0, 0, 0};
    context_->OMSetBlendState(meshBlend_, factor, 0xffffffffu);
    context_->OMSetDepthStencilState(nullptr, 0);
    // With this flag, four integers in the state give left, top, right and bottom in target
    // pixels, and nothing outside them is drawn.
    if (flags & 8) {
        std::int32_t region[4];
        std::memcpy(region, state + 88, 16);
        const D3D11_RECT rect{region[0], region[1], region[2], region[3]};
        context_->RSSetScissorRects(1, &rect);
        context_->RSSetState(meshRasterScissor_);
    } else {
        context_->RSSetState(meshRaster_);
    }
    context_->DrawIndexed(static_cast<UINT>(indexCount), 0, 0);
    // Counts only meshes that reached the draw call, not those dropped by the early returns.
    ++meshesDrawn;
}

}  // namespace refhost
